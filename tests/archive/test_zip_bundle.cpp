// The writer of self-extracting setups' archives, the layout of a program file, and the reading of
// an archive behind a program that was signed afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/peimage.h"
#include "archive/zipbundle.h"
#include "archive/zipverify.h"
#include "archive/zipwriter.h"
#include "tests/archive/minipe.h"
#include "tests/archive/ziptesthelpers.h"

namespace {

// A certificate table holding what looks like an end record whose comment ends the file: a
// reader that searched the whole tail would take it for the archive's.
std::string TableWithFakeEndRecord(size_t size) {
  std::string t = RandomBytes(size, 3);
  size_t at = size - 22 - 10;
  memcpy(&t[at], "PK\x05\x06", 4);
  PePut16(t, at + 20, 10);
  return t;
}

struct FILEIN {
  std::string name;
  std::string data;
};

// `files` packed behind `prefix` as the packer does; the archive's bytes appended to the prefix.
std::string Pack(const std::string& prefix, const std::vector<FILEIN>& files, const std::string& comment,
                 ZIPWRITER* used = nullptr) {
  ZIPWRITER own(prefix.size());
  ZIPWRITER& writer = used ? *used : own;
  for (const FILEIN& f : files) EXPECT_TRUE(writer.Add(f.name, f.data.data(), f.data.size(), 0x5A21, 0x6000)) << writer.Error();
  std::vector<uint8_t> archive;
  EXPECT_TRUE(writer.Finish(comment, &archive)) << writer.Error();
  return prefix + std::string(archive.begin(), archive.end());
}

const std::vector<FILEIN>& SampleFiles() {
  static const std::vector<FILEIN> files = {
      {"setup.exe", RandomBytes(70000, 11)},       // does not shrink: stored
      {"setup.cfg", SampleText(3000)},             // shrinks: deflated
      {"empty.txt", ""},                           // nothing to deflate: stored
      {"Art/Finish Picture.BMP", SampleText(200000, 5)},  // a folder, blanks, letter case kept
      {"x", "x"},
  };
  return files;
}

// Reads `bytes` back and checks every file of SampleFiles, content included.
void ExpectSampleFiles(const std::string& bytes) {
  MEMARCHIVE a(bytes);
  ASSERT_EQ(a.openResult, 0) << a.archive.Error();
  const std::vector<FILEIN>& files = SampleFiles();
  ASSERT_EQ(a.archive.Count(), files.size());
  EXPECT_TRUE(ZipVerify(a.archive).empty());
  ZIPMEMORYTARGET target;
  ASSERT_EQ(ExtractTo(a, "*", target), 0) << target.AllMessages();
  for (size_t i = 0; i < files.size(); i++) {
    EXPECT_EQ(a.archive.Entry(i).name, files[i].name);
    EXPECT_EQ(target.files["out/" + files[i].name].data, files[i].data) << files[i].name;
  }
}

TEST(ZipWriter, RoundTripThroughTheReader) {
  for (const std::string& prefix : {std::string(), std::string(5000, 'S'), MiniProgram()}) {
    ZIPWRITER writer(prefix.size());
    std::string bytes = Pack(prefix, SampleFiles(), "a comment", &writer);
    ExpectSampleFiles(bytes);
    std::vector<uint16_t> methods = {0, 8, 0, 8, 0};
    EXPECT_EQ(writer.Methods(), methods);
    MEMARCHIVE a(bytes);
    EXPECT_EQ(a.archive.Comment(), "a comment");
    // The offsets count from the file's start: the central directory lies where they say.
    EXPECT_EQ(a.archive.Entry(0).localOffset, prefix.size());
  }
}

TEST(ZipWriter, RefusesWhatTheFormatOrTheFolderCannotHold) {
  struct Case {
    std::string name;
    const char* why;
  } cases[] = {
      {"", "unusable entry name"},
      {"/setup.exe", "unusable entry name"},
      {"SETUP.CFG", "a second entry"},  // Windows would write both into one file
  };
  for (const Case& c : cases) {
    ZIPWRITER writer;
    ASSERT_TRUE(writer.Add("setup.cfg", "a", 1, 0, 0));
    EXPECT_FALSE(writer.Add(c.name, "b", 1, 0, 0)) << c.name;
    EXPECT_NE(writer.Error().find(c.why), std::string::npos) << writer.Error();
  }
  ZIPWRITER writer;
  std::vector<uint8_t> out;
  EXPECT_FALSE(writer.Finish(std::string(70000, 'c'), &out));
}

TEST(PeImage, FindsTheImageEndAndTheCertificateTable) {
  struct Case {
    const char* what;
    std::string file;
    bool valid;
    uint64_t imageEnd, certOffset, appendedEnd;
  } cases[] = {
      {"plain", MiniProgram(), true, 0x400, 0, 0x400},
      {"string table of a stripped program", MiniProgram(true), true, 0x41D, 0, 0x41D},
      {"data behind", MiniProgram() + "tail", true, 0x400, 0, 0x404},
      {"signed", Signed(MiniProgram() + "tail", std::string(100, 'c')), true, 0x400, 0x408, 0x408},
      {"no program", std::string(0x400, 'M'), false, 0, 0, 0},
      {"cut short", MiniProgram().substr(0, 0x300), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ZIPMEMORYSOURCE source(c.file.data(), c.file.size());
    PEIMAGE image;
    ASSERT_EQ(image.Read(source), c.valid) << c.what;
    if (!c.valid) continue;
    EXPECT_EQ(image.imageEnd, c.imageEnd) << c.what;
    EXPECT_EQ(image.certOffset, c.certOffset) << c.what;
    EXPECT_EQ(image.AppendedEnd(c.file.size()), c.appendedEnd) << c.what;
  }
}

// Signing a bundle appends the certificate table behind the archive; the archive must still be
// found, even when the table is larger than the tail an end record is searched in, or holds
// bytes that look like an end record.
TEST(ZipBundle, ArchiveIsFoundBeforeTheCertificateTable) {
  for (size_t size : {1500u, 70000u}) {
    std::string bytes = Signed(Pack(MiniProgram(), SampleFiles(), ZIPBUNDLE::kMarker), TableWithFakeEndRecord(size));
    ExpectSampleFiles(bytes);
  }
}

TEST(ZipBundle, TellsBundlesFromPlainProgramsAndDamagedOnes) {
  std::string bundle = Pack(MiniProgram(true), SampleFiles(), ZIPBUNDLE::kMarker);
  std::string unmarked = Pack(MiniProgram(), SampleFiles(), "made by another tool");
  struct Case {
    const char* what;
    std::string file;
    ZIPBUNDLE::KIND kind;
  } cases[] = {
      {"plain program", MiniProgram(true), ZIPBUNDLE::PLAIN},
      {"signed plain program", Signed(MiniProgram(), "cert"), ZIPBUNDLE::PLAIN},
      {"other data behind the program", MiniProgram() + "installer data", ZIPBUNDLE::PLAIN},
      {"no program", std::string("PK\x03\x04") + bundle, ZIPBUNDLE::NOPROGRAM},
      {"bundle", bundle, ZIPBUNDLE::BUNDLE},
      {"signed bundle", Signed(bundle, TableWithFakeEndRecord(2000)), ZIPBUNDLE::BUNDLE},
      {"archive without the marker", unmarked, ZIPBUNDLE::DAMAGED},
      {"end record cut off", bundle.substr(0, bundle.size() - 40), ZIPBUNDLE::DAMAGED},
  };
  for (const Case& c : cases) {
    ZIPMEMORYSOURCE source(c.file.data(), c.file.size());
    ZIPARCHIVE archive;
    std::string why;
    EXPECT_EQ(ZIPBUNDLE::Examine(source, archive, &why), c.kind) << c.what << ": " << why;
    if (c.kind == ZIPBUNDLE::BUNDLE) {
      EXPECT_EQ(archive.Count(), SampleFiles().size());
    }
  }
}

// A byte changed inside an entry's data leaves the layout whole: the full decode finds it.
TEST(ZipBundle, ChangedDataByteIsFoundByTheDecode) {
  std::string bundle = Signed(Pack(MiniProgram(), SampleFiles(), ZIPBUNDLE::kMarker), "cert");
  for (size_t entry : {0u, 1u, 3u}) {
    std::string damaged = bundle;
    ZIPMEMORYSOURCE clean(bundle.data(), bundle.size());
    ZIPARCHIVE layout;
    std::string why;
    ASSERT_EQ(ZIPBUNDLE::Examine(clean, layout, &why), ZIPBUNDLE::BUNDLE);
    uint64_t data = 0;
    ASSERT_EQ(layout.LocateData(entry, &data), 0);
    damaged[data + layout.Entry(entry).compressedSize / 2] ^= 0x01;
    ZIPMEMORYSOURCE source(damaged.data(), damaged.size());
    ZIPARCHIVE archive;
    ASSERT_EQ(ZIPBUNDLE::Examine(source, archive, &why), ZIPBUNDLE::BUNDLE) << why;
    std::vector<ZIPFAULT> faults = ZipVerify(archive);
    ASSERT_EQ(faults.size(), 1u) << entry;
    EXPECT_EQ(faults[0].index, entry);
  }
}

}  // namespace
