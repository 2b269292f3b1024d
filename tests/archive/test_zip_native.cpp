// The reader on archives written by real programs (Info-ZIP zip, Python's zipfile, 7-Zip,
// with program stubs in front), compared byte for byte with Debian's unzip; the legacy-method
// fixture against unzip; and the unzipper program's results. Native build only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/zipreader.h"
#include "archive/zipresult.h"
#include "archive/ziptarget_posix.h"
#include "tests/archive/zipbuilder.h"
#include "tests/archive/ziptesthelpers.h"
#include "tests/support/testfiles.h"

namespace {

const std::string kWork = "native_tmp";

int Shell(const std::string& command) {
  int rc = system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

int RunReader(std::initializer_list<const char*> args) {
  std::vector<char*> argv;
  for (const char* a : args) argv.push_back(const_cast<char*>(a));
  ZIPPOSIXTARGET target;
  ZIPLISTING listing;
  return ZipReaderRun((int)argv.size(), argv.data(), target, listing);
}

class ZipRealArchives : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(Shell("rm -rf " + kWork + " && mkdir -p " + kWork + "/src/docs/deep/er " + kWork +
                    "/src/empty"), 0);
    const std::string src = kWork + "/src/";
    WriteFile(src + "readme.txt", SampleText(12000, 1));
    WriteFile(src + "docs/read me.txt", SampleText(300, 2));
    WriteFile(src + "docs/deep/er/data.bin", RandomBytes(150000, 3));
    WriteFile(src + "docs/deep/er/zeros.bin", std::string(200000, '\0'));
    WriteFile(src + "docs/empty.txt", "");
    WriteFile(src + "big.txt", SampleText(2000000, 4));
    WriteFile(kWork + "/stub.exe", "MZ" + RandomBytes(40000, 5));
  }
};

struct MAKER {
  const char* name;
  const char* command;  // run in kWork/src, writes ../<name>.zip
  bool lowerCase = false;  // the entries come from a case-insensitive host
};

std::string Lower(std::string s, bool lower) {
  if (lower)
    for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

const MAKER kMakers[] = {
    {"zip_deflated", "zip -qr -X ../zip_deflated.zip ."},
    {"zip_stored", "zip -qr0 ../zip_stored.zip ."},
    {"zip_max", "zip -qr9 ../zip_max.zip ."},
    {"zip_pipe", "zip -qr - . > ../zip_pipe.zip"},  // to a pipe: data descriptors
    {"zip_stdin", "find . -type f | sort | zip -q ../zip_stdin.zip -@ && "
                  "cat readme.txt | zip -q -fz- ../zip_stdin.zip - && "
                  "printf '@ -\\n@=piped.txt\\n' | zipnote -w ../zip_stdin.zip"},
    {"python_deflated",
     "python3 -c \"import zipfile,os\n"
     "z=zipfile.ZipFile('../python_deflated.zip','w',zipfile.ZIP_DEFLATED)\n"
     "[z.write(os.path.join(r,n)) for r,ds,fs in os.walk('.') for n in sorted(ds+fs)]\n"
     "z.close()\""},
    {"python_stream",  // written to a pipe: data descriptors, no local sizes
     "python3 -c \"import zipfile,sys\n"
     "z=zipfile.ZipFile(sys.stdout.buffer,'w',zipfile.ZIP_DEFLATED)\n"
     "z.write('readme.txt'); z.write('docs/deep/er/data.bin'); z.writestr('docs/', '')\n"
     "z.close()\" > ../python_stream.zip"},
    {"python_dos",  // made on an MS-DOS host: names are extracted in lower case
     "python3 -c \"import zipfile\n"
     "z=zipfile.ZipFile('../python_dos.zip','w')\n"
     "for n,d in [('ReadMe.TXT','x'*100),('DIR/SUB.TXT','y'*5000),('DIR/Mixed.txt','z')]:\n"
     " i=zipfile.ZipInfo(n); i.create_system=0; i.compress_type=zipfile.ZIP_DEFLATED; z.writestr(i,d)\n"
     "z.close()\"", true},
    {"sevenzip", "7z a -tzip -bd ../sevenzip.zip . >/dev/null"},
    {"sevenzip_stored", "7z a -tzip -mx0 -bd ../sevenzip_stored.zip . >/dev/null"},
    {"sfx_adjusted", "zip -qr ../sfx_a.zip . && cat ../stub.exe ../sfx_a.zip > ../sfx_adjusted.zip && "
                     "zip -qA ../sfx_adjusted.zip"},
    {"sfx_plain", "zip -qr ../sfx_p.zip . && cat ../stub.exe ../sfx_p.zip > ../sfx_plain.zip"},
};

TEST_F(ZipRealArchives, ExtractLikeUnzip) {
  for (const MAKER& m : kMakers) {
    std::string zip = kWork + "/" + m.name + ".zip";
    ASSERT_EQ(Shell("cd " + kWork + "/src && " + m.command), 0) << m.name;
    std::string ours = kWork + "/ours_" + m.name, ref = kWork + "/ref_" + m.name;
    ASSERT_EQ(Shell("rm -rf " + ours + " " + ref + " && mkdir " + ours), 0);
    EXPECT_EQ(RunReader({"unzip", "-qq", zip.c_str(), "*", "-d", ours.c_str()}), ZIP_OK) << m.name;
    // -L: lower case for names from case-insensitive hosts, as the reader does.
    int unzipRc = Shell("unzip -qq -L -o " + zip + " -d " + ref + " 2>/dev/null");
    EXPECT_LE(unzipRc, 1) << m.name;  // 1: unzip's warning about the stub in front
    EXPECT_EQ(Shell("diff -r " + ours + " " + ref), 0) << m.name;
    // The listing has the names and sizes that unzip reports.
    ZIPARCHIVE a;
    ASSERT_EQ(a.Open(zip.c_str()), ZIP_OK) << m.name;
    std::string names;
    for (size_t i = 0; i < a.Count(); i++) names += a.Entry(i).name + "\n";
    EXPECT_EQ(names, Lower(Output("unzip -Z1 " + zip + " 2>/dev/null"), m.lowerCase)) << m.name;
    ZIPLISTING listing;
    ZIPPOSIXTARGET quiet;
    testing::internal::CaptureStdout();
    ZipList(a, quiet, listing);
    testing::internal::GetCapturedStdout();
    uint64_t total = 0;
    for (uint32_t s : listing.sizes) total += s;
    EXPECT_EQ(listing.total, total);
    std::string summary = Output("unzip -Zt " + zip + " 2>/dev/null");
    EXPECT_NE(summary.find(std::to_string(listing.total) + " bytes uncompressed"), std::string::npos)
        << m.name << ": " << summary;
  }
}

TEST_F(ZipRealArchives, SelectByPattern) {
  std::string zip = kWork + "/zip_deflated.zip";
  ASSERT_EQ(Shell("cd " + kWork + "/src && rm -f ../zip_deflated.zip && zip -qr -X ../zip_deflated.zip ."), 0);
  std::string out = kWork + "/pattern";
  ASSERT_EQ(Shell("rm -rf " + out), 0);
  EXPECT_EQ(RunReader({"unzip", "-qq", zip.c_str(), "docs/deep/*", "-d", out.c_str()}), ZIP_OK);
  struct stat st;
  EXPECT_EQ(stat((out + "/docs/deep/er/data.bin").c_str(), &st), 0);
  EXPECT_NE(stat((out + "/readme.txt").c_str(), &st), 0);
  EXPECT_EQ(RunReader({"unzip", "-qq", zip.c_str(), "nothing*", "-d", out.c_str()}), ZIP_NOMATCH);
  // The name without ".zip" finds the archive.
  std::string bare = zip.substr(0, zip.size() - 4);
  EXPECT_EQ(RunReader({"unzip", "-qq", bare.c_str(), "readme.txt", "-d", out.c_str()}), ZIP_OK);
  EXPECT_EQ(stat((out + "/readme.txt").c_str(), &st), 0);
  EXPECT_EQ(RunReader({"unzip", "-qq", (kWork + "/missing").c_str(), "*", "-d", out.c_str()}), ZIP_NOTFOUND);
}

TEST(ZipLegacyFixture, ReaderAndUnzipAgree) {
  const std::string fixture = std::string(OXLAN_ZIP_FIXTURES) + "/legacy.zip";
  const std::string content = LegacyFixtureContent();
  ZIPARCHIVE a;
  ASSERT_EQ(a.Open(fixture.c_str()), ZIP_OK) << a.Error();
  ASSERT_EQ(a.Count(), 9u);
  for (size_t i = 0; i < a.Count(); i++) {
    const ZIPENTRY& e = a.Entry(i);
    ZIPMEMORYTARGET t;
    ZIPEXTRACTOR x(a, t);
    ASSERT_EQ(x.SetDestination("out"), ZIP_OK);
    EXPECT_EQ(x.ExtractEntry(i), ZIP_OK) << e.name << t.AllMessages();
    EXPECT_TRUE(t.files["out/" + e.name].data == content) << e.name;
    // Debian's unzip reads shrunk and imploded data (it was built without reduce).
    if (e.method == 1 || e.method == 6) {
      EXPECT_TRUE(Output("unzip -p " + fixture + " " + e.name) == content) << e.name;
    }
  }
}

TEST_F(ZipRealArchives, StreamedZip64EntryIsRefusedAlone) {
  // Info-ZIP zip gives an entry read from a pipe ZIP64 fields (version 4.5 needed).
  std::string zip = kWork + "/zip64_stream.zip", out = kWork + "/zip64_out";
  ASSERT_EQ(Shell("cd " + kWork + "/src && rm -f ../zip64_stream.zip && zip -q ../zip64_stream.zip readme.txt && "
                  "cat big.txt | zip -q ../zip64_stream.zip - && rm -rf ../zip64_out"), 0);
  EXPECT_EQ(RunReader({"unzip", "-qq", zip.c_str(), "*", "-d", out.c_str()}), ZIP_UNSUPPORTED);
  EXPECT_EQ(Shell("cmp -s " + out + "/readme.txt " + kWork + "/src/readme.txt"), 0);
  struct stat st;
  EXPECT_NE(stat((out + "/-").c_str(), &st), 0);
}

TEST(ZipTool, ResultsAndListing) {
  ASSERT_EQ(Shell("mkdir -p " + kWork), 0);
  ZIPBUILDER b;
  b.Add("dir/", "", 0);
  b.Add("dir/one.txt", "1", 8);
  b.Add("two.txt", "22", 0);
  std::string zip = kWork + "/tool.zip";
  ASSERT_TRUE(b.Save(zip));
  const std::string tool = OXLAN_UNZIPPER;
  std::string listing = Output(tool + " -v " + zip);
  EXPECT_NE(listing.find("dir/one.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("3 files"), std::string::npos) << listing;
  EXPECT_EQ(Shell(tool + " -v " + zip + " >/dev/null"), 0);
  EXPECT_EQ(Shell(tool + " -qq " + zip + " '*' -d " + kWork + "/tool_out"), 0);
  EXPECT_EQ(Shell("test -f " + kWork + "/tool_out/dir/one.txt"), 0);
  EXPECT_EQ(Shell(tool + " -v " + kWork + "/nothere 2>/dev/null"), ZIP_NOTFOUND);
  EXPECT_EQ(Shell(tool + " -x " + zip + " 2>/dev/null"), ZIP_USAGE);
  EXPECT_EQ(Shell(tool + " -qq " + zip + " none -d " + kWork + "/tool_out 2>/dev/null"), ZIP_NOMATCH);
}

}  // namespace
