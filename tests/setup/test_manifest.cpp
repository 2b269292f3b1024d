// The manifest's format: what the writer makes reads back the same, and a line that is not of
// the format refuses the whole manifest, naming the line.
#include <gtest/gtest.h>

#include <cstring>

#include "setup/manifest.h"

namespace {

const std::string kHash(64, 'a');

bool Parses(const std::string& text, MANIFEST* manifest, std::string* problem) {
  return manifest->Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), problem);
}

std::string Manifest(const std::string& fileLines, const std::string& tail = "") {
  return "OxLan setup manifest 1\r\nproduct Notely\r\nversion 2.1\r\n" + fileLines + tail;
}

TEST(Manifest, WrittenTextReadsBackWithItsSignature) {
  MANIFEST written;
  written.product = "Notely Pro";
  written.version = "2.1 beta";
  MANIFESTFILE file;
  file.name = "name with blanks.txt";
  file.size = 123456789012ull;
  for (int i = 0; i < 32; i++) file.sha256[i] = (uint8_t)(i * 7 + 1);
  written.files = {file};
  file.name = "setup.cfg";
  file.size = 0;
  written.files.push_back(file);
  std::string body = written.Body();
  std::string text = body + MANIFEST::SignatureLine({0x00, 0xff, 0x10});

  MANIFEST read;
  std::string problem;
  ASSERT_TRUE(Parses(text, &read, &problem)) << problem;
  EXPECT_EQ(read.product, "Notely Pro");
  EXPECT_EQ(read.version, "2.1 beta");
  ASSERT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.files[0].name, "name with blanks.txt");
  EXPECT_EQ(read.files[0].size, 123456789012ull);
  EXPECT_EQ(memcmp(read.files[0].sha256, written.files[0].sha256, 32), 0);
  EXPECT_EQ(read.signature, (std::vector<uint8_t>{0x00, 0xff, 0x10}));
  // The signature covers exactly the body, line ends included.
  EXPECT_EQ(read.signedLength, body.size());
  EXPECT_EQ(read.Body(), body);
  EXPECT_NE(read.Find("SETUP.CFG"), nullptr);
  EXPECT_EQ(read.Find("setup.cf"), nullptr);

  // Plain line feeds read the same; the signed part is then what stands in the file.
  std::string lf = "OxLan setup manifest 1\nproduct P\nversion V\nfile 0 " + kHash + " a.txt\nsignature 00\n";
  ASSERT_TRUE(Parses(lf, &read, &problem)) << problem;
  EXPECT_EQ(read.signedLength, lf.find("signature"));
}

TEST(Manifest, RefusesWhatIsNotItsFormat) {
  const std::string good = "file 10 " + kHash + " setup.fil\r\n";
  struct Case {
    const char* what;
    std::string text;
    const char* problem;  // the start of the reason
  } cases[] = {
      {"empty", "", "line 0: the manifest is empty"},
      {"other header", "OxLan setup manifest 2\r\nproduct P\r\nversion V\r\n" + good, "line 1: not an OxLan"},
      {"cut short", Manifest(good).substr(0, Manifest(good).size() - 2), "line 4: the last line has no line end"},
      {"no file", Manifest(""), "line 3: no file is listed"},
      {"no version", "OxLan setup manifest 1\r\nproduct P\r\n" + good, "line 3: the product or the version"},
      {"two products", Manifest(good, "product Q\r\n"), "line 5: a second product"},
      {"product after a file", "OxLan setup manifest 1\r\nversion V\r\n" + good + "product P\r\n", "line 4: product after"},
      {"unknown line", Manifest(good, "files 1\r\n"), "line 5: unknown line \"files\""},
      {"blank line", Manifest(good, "\r\n"), "line 5: \"\" without a value"},
      {"no name", Manifest("file 10 " + kHash + "\r\n"), "line 4: a file line needs"},
      {"empty name", Manifest("file 10 " + kHash + " \r\n"), "line 4: \"\" is not a plain"},
      {"short hash", Manifest("file 10 " + kHash.substr(1) + " a\r\n"), "line 4: the hash"},
      {"upper-case hash", Manifest("file 10 " + std::string(64, 'A') + " a\r\n"), "line 4: the hash"},
      {"size with sign", Manifest("file +10 " + kHash + " a\r\n"), "line 4: the size"},
      {"size with leading zero", Manifest("file 010 " + kHash + " a\r\n"), "line 4: the size"},
      {"size past 2^63-1", Manifest("file 9223372036854775808 " + kHash + " a\r\n"), "line 4: the size"},
      {"size of 20 digits", Manifest("file 18446744073709551616 " + kHash + " a\r\n"), "line 4: the size"},
      {"hex size", Manifest("file 0x10 " + kHash + " a\r\n"), "line 4: the size"},
      {"twice", Manifest(good + good), "line 5: \"setup.fil\" is listed twice"},
      {"twice in other case", Manifest(good + "file 1 " + kHash + " SETUP.FIL\r\n"), "line 5: \"SETUP.FIL\" is listed"},
      {"itself", Manifest("file 1 " + kHash + " Setup.Sig\r\n"), "line 4: the manifest cannot list itself"},
      {"odd signature", Manifest(good, "signature abc\r\n"), "line 5: the signature"},
      {"empty signature", Manifest(good, "signature \r\n"), "line 5: the signature"},
      {"long signature", Manifest(good, "signature " + std::string(2050, '0') + "\r\n"), "line 5: the signature"},
      {"after signature", Manifest(good, "signature 00\r\n" + good), "line 6: text after the signature"},
      {"NUL in a line", Manifest("file 1 " + kHash + " a" + std::string(1, '\0') + "b\r\n"), "line 4: a control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MANIFEST manifest;
    std::string problem;
    EXPECT_FALSE(Parses(c.text, &manifest, &problem));
    EXPECT_EQ(problem.compare(0, strlen(c.problem), c.problem), 0) << problem;
    // Nothing of a refused manifest is left to be used.
    EXPECT_TRUE(manifest.files.empty());
    EXPECT_TRUE(manifest.signature.empty());
  }
  MANIFEST manifest;
  std::string problem;
  EXPECT_TRUE(Parses(Manifest("file 9223372036854775807 " + kHash + " a\r\nfile 0 " + kHash + " b\r\n"), &manifest, &problem))
      << problem;
}

// Every name that could mean a file outside the folder, another file than it says, or a
// device is refused, in a file line as in the check of names.
TEST(Manifest, NamesArePlainFileNamesOfTheFolder) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"setup.cfg", true},        {"LIZENZ.TXT", true},       {"name with blanks.txt", true},
      {"caf\xe9.txt", true},      {".hidden", true},          {"com10.txt", true},
      {"..", false},              {".", false},               {"..\\setup.cfg", false},
      {"sub\\file.txt", false},   {"sub/file.txt", false},    {"/etc/passwd", false},
      {"\\\\server\\share", false}, {"C:\\setup.cfg", false}, {"C:setup.cfg", false},
      {"setup.cfg:stream", false}, {"setup.cfg.", false},     {"setup.cfg ", false},
      {"a*b", false},             {"a?b", false},             {"a\"b", false},
      {"a<b", false},             {"a|b", false},             {"tab\there", false},
      {"CON", false},             {"nul.txt", false},         {"Com1", false},
      {"lpt9.log", false},        {"conout$", false},         {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainFileName(c.name), c.plain);
    if (!*c.name) continue;
    MANIFEST manifest;
    std::string problem;
    EXPECT_EQ(Parses(Manifest("file 1 " + kHash + " " + c.name + "\r\n"), &manifest, &problem), c.plain) << problem;
  }
  EXPECT_FALSE(IsPlainFileName(std::string(256, 'a')));
}

}  // namespace
