// The platform-free reader: CRC, wildcard match, name mapping, archive structures and
// extraction into a memory target, including the hostile archives.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>

#include "archive/zipcrc.h"
#include "archive/zipmatch.h"
#include "archive/zipnames.h"
#include "archive/zipresult.h"
#include "archive/zipverify.h"
#include "tests/archive/zipbuilder.h"
#include "tests/archive/ziptesthelpers.h"

namespace {

TEST(ZipCrc, KnownValuesAndChunking) {
  EXPECT_EQ(ZipCrc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(ZipCrc32(0, "", 0), 0u);
  std::string data = RandomBytes(100003);
  uint32_t whole = ZipCrc32(0, data.data(), data.size());
  EXPECT_EQ(whole, Crc32Of(data));
  // Pieces of every alignment give the same sum.
  uint32_t pieces = 0;
  size_t pos = 0, step = 1;
  while (pos < data.size()) {
    size_t n = std::min(step, data.size() - pos);
    pieces = ZipCrc32(pieces, data.data() + pos, n);
    pos += n;
    step = step * 3 % 1000 + 1;
  }
  EXPECT_EQ(pieces, whole);
  // Every length and alignment around the 16- and 64-byte steps of the fast paths.
  for (size_t offset = 0; offset < 16; offset++)
    for (size_t length = 0; length < 300; length++)
      ASSERT_EQ(ZipCrc32(0x1234u, data.data() + offset, length),
                (uint32_t)crc32(0x1234u, (const Bytef*)data.data() + offset, (uInt)length))
          << offset << "+" << length;
}

TEST(ZipMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool ignoreCase;
    bool expected;
  } cases[] = {
      {"*", "a/b/c.txt", false, true},
      {"*.txt", "dir/sub/file.txt", false, true},  // "*" crosses "/"
      {"*.txt", "file.txt.bak", false, false},
      {"a?c", "abc", false, true},
      {"a?c", "ac", false, false},
      {"a?c", "a/c", false, true},
      {"data[1].txt", "data1.txt", false, true},
      {"data[1].txt", "data[1].txt", false, false},
      {"data\\[1\\].txt", "data[1].txt", false, true},
      {"[a-c]x", "bx", false, true},
      {"[a-c]x", "dx", false, false},
      {"[!a-c]x", "dx", false, true},
      {"[^a-c]x", "ax", false, false},
      {"[]]", "]", false, true},
      {"[a\\-z]", "-", false, true},
      {"[a\\-z]", "m", false, false},
      {"[A-C]*", "beta", true, true},
      {"[A-C]*", "beta", false, false},
      {"KIV*.INI", "kiv6.ini", true, true},
      {"KIV*.INI", "kiv6.ini", false, false},
      {"\\*", "*", false, true},
      {"\\*", "x", false, false},
      {"a[bc", "a[bc", false, true},  // an unclosed set is a plain "["
      {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
      {"", "", false, true},
      {"", "x", false, false},
      {"**", "", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZipMatch(c.pattern, c.name, c.ignoreCase), c.expected)
        << c.pattern << " vs " << c.name << (c.ignoreCase ? " (ignoring case)" : "");
  EXPECT_FALSE(ZipIsPattern("docs/read me.txt"));
  EXPECT_TRUE(ZipIsPattern("data[1].txt"));
  EXPECT_TRUE(ZipIsPattern("*.ini"));
}

TEST(ZipNames, Mapping) {
  struct Case {
    const char* name;
    bool fat;
    const char* expected;  // components joined by "|"; null when refused
    bool directory;
  } cases[] = {
      {"docs/read me.txt", false, "docs|read me.txt", false},
      {"docs/read me.txt", true, "docs|read_me.txt", false},
      {"dir\\sub\\file.txt", false, "dir|sub|file.txt", false},
      {"ab:c.txt", false, "ab_c.txt", false},
      {"dir/a:b", false, "dir|a_b", false},
      {"tab\there\x01.txt", false, "tabhere.txt", false},
      {"file.txt;12", false, "file.txt", false},
      {"file;v2.txt", false, "file;v2.txt", false},
      {"sub/", false, "sub", true},
      {"./a//b.txt", false, "a|b.txt", false},
      {"a/./b", false, "a|b", false},
      {"../evil.txt", false, nullptr, false},
      {"a/../../evil.txt", false, nullptr, false},
      {"a/.. /x", false, nullptr, false},
      {"a/.../x", false, nullptr, false},
      {"/etc/passwd", false, nullptr, false},
      {"\\windows\\evil.dll", false, nullptr, false},
      {"\\\\server\\share\\x", false, nullptr, false},
      {"C:/evil.txt", false, nullptr, false},
      {"c:evil.txt", false, nullptr, false},
      {"dir/NUL.txt", false, nullptr, false},
      {"com1", false, nullptr, false},
      {"console.txt", false, "console.txt", false},
      {"", false, nullptr, false},
      {"\x01\x02", false, nullptr, false},
  };
  for (const Case& c : cases) {
    ZIPPATH path;
    const char* reason = nullptr;
    bool ok = ZipMapName(c.name, c.fat, &path, &reason);
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_STRNE(reason, "") << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name << ": " << reason;
    std::string joined;
    for (const std::string& part : path.components) joined += (joined.empty() ? "" : "|") + part;
    EXPECT_EQ(joined, c.expected) << c.name;
    EXPECT_EQ(path.directory, c.directory) << c.name;
  }
}

TEST(ZipArchive, EndRecordCommentStubAndEmpty) {
  for (bool withStub : {false, true})
    for (bool adjusted : {false, true}) {
      ZIPBUILDER b;
      b.Add("a.txt", "first", 0);
      b.Add("b.txt", SampleText(5000), 8);
      b.comment = "a comment with PK\x05\x06 inside it";
      if (withStub) b.prefix = "MZ" + RandomBytes(3000);
      b.adjustOffsets = adjusted;
      MEMARCHIVE a(b.Build());
      ASSERT_EQ(a.openResult, ZIP_OK) << a.archive.Error();
      ASSERT_EQ(a.archive.Count(), 2u);
      ZIPMEMORYTARGET t;
      EXPECT_EQ(ExtractTo(a, "*", t), ZIP_OK) << t.AllMessages();
      EXPECT_EQ(t.files["out/a.txt"].data, "first");
      EXPECT_EQ(t.files["out/b.txt"].data, SampleText(5000));
    }
  // ZIP64 end record and locator in front of the end record (some entries use ZIP64).
  for (bool withStub : {false, true}) {
    ZIPBUILDER b;
    b.Add("a.txt", "first", 0);
    if (withStub) b.prefix = RandomBytes(999);
    std::string bytes = b.Build();
    std::string zip64End = std::string("PK\x06\x06", 4) + std::string(52, '\0');
    std::string locator = std::string("PK\x06\x07", 4) + std::string(16, '\0');
    bytes.insert(bytes.size() - 22, zip64End + locator);
    MEMARCHIVE a(bytes);
    ASSERT_EQ(a.openResult, ZIP_OK) << a.archive.Error();
    ZIPMEMORYTARGET t;
    EXPECT_EQ(ExtractTo(a, "*", t), ZIP_OK) << t.AllMessages();
    EXPECT_EQ(t.files["out/a.txt"].data, "first");
  }
  MEMARCHIVE empty(ZIPBUILDER().Build());
  EXPECT_EQ(empty.openResult, ZIP_OK);
  EXPECT_EQ(empty.archive.Count(), 0u);
  ZIPMEMORYTARGET t;
  EXPECT_EQ(ExtractTo(empty, "*", t), ZIP_NOMATCH);
}

TEST(ZipArchive, RefusedArchives) {
  ZIPBUILDER good;
  good.Add("a.txt", "some text here", 0);
  std::string bytes = good.Build();

  ZIPBUILDER multi = good;
  multi.diskNumber = 1;
  std::string zip64 = bytes;
  // The directory's offset only in a ZIP64 end record.
  zip64.replace(zip64.size() - 22 + 16, 4, "\xff\xff\xff\xff");
  std::string zip64DiskNumbers = zip64;
  zip64DiskNumbers.replace(zip64.size() - 22 + 4, 4, "\xff\xff\xff\xff");

  struct Case {
    const char* what;
    std::string bytes;
    int expected;
  } cases[] = {
      {"not an archive", RandomBytes(5000), ZIP_BADARCHIVE},
      {"too short", "PK", ZIP_BADARCHIVE},
      {"cut in the end record", bytes.substr(0, bytes.size() - 5), ZIP_BADARCHIVE},
      {"cut in the directory", bytes.substr(0, 40) + bytes.substr(bytes.size() - 22), ZIP_BADARCHIVE},
      {"multi-disk", multi.Build(), ZIP_BADARCHIVE},
      {"ZIP64", zip64, ZIP_UNSUPPORTED},
      {"ZIP64 with saturated disk numbers", zip64DiskNumbers, ZIP_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    MEMARCHIVE a(c.bytes);
    EXPECT_EQ(a.openResult, c.expected) << c.what;
    EXPECT_EQ(a.archive.Count(), 0u) << c.what;
  }
}

TEST(ZipArchive, HostRulesForNames) {
  ZIPBUILDER b;
  b.Add("ReadMe.TXT", "dos", 0).host = 0;         // MS-DOS: lower case
  b.Add("Docs\\Guide.TXT", "nt", 0).host = 11;     // NTFS: case kept, "\" becomes "/"
  b.Add("Unix.TXT", "unix", 0).host = 3;
  ZIPBUILDENTRY& label = b.Add("MYDISK", "", 0);  // volume label of a DOS host
  label.host = 0;
  label.externalAttributes = 0x08;
  b.Add(std::string(300, 'n'), "long", 0);
  MEMARCHIVE a(b.Build());
  ASSERT_EQ(a.openResult, ZIP_OK);
  EXPECT_EQ(a.archive.Entry(0).name, "readme.txt");
  EXPECT_TRUE(a.archive.Entry(0).lowerCase);
  EXPECT_EQ(a.archive.Entry(1).name, "Docs/Guide.TXT");
  EXPECT_FALSE(a.archive.Entry(1).lowerCase);
  EXPECT_EQ(a.archive.Entry(3).name, "MYDISK");
  EXPECT_TRUE(a.archive.Entry(3).volumeLabel);
  EXPECT_FALSE(a.archive.Entry(3).lowerCase);
  EXPECT_EQ(a.archive.Entry(4).name.size(), ZIPARCHIVE::kMaxName);

  ZIPMEMORYTARGET t;
  // Patterns match the DOS entry ignoring case, the others exactly.
  EXPECT_EQ(ExtractTo(a, "README.TXT", t), ZIP_OK);
  EXPECT_EQ(t.files["out/readme.txt"].data, "dos");
  EXPECT_EQ(ExtractTo(a, "unix.txt", t), ZIP_NOMATCH);
  EXPECT_EQ(ExtractTo(a, "U*.txt", t), ZIP_NOMATCH);
  EXPECT_EQ(ExtractTo(a, "R*.txt", t), ZIP_OK);
  // The label is listed but never written.
  EXPECT_EQ(ExtractTo(a, "MYDISK", t), ZIP_OK);
  EXPECT_EQ(t.files.count("out/MYDISK"), 0u);
  EXPECT_EQ(t.files.count("out/mydisk"), 0u);
}

TEST(ZipExtract, TreeTimesAndAttributes) {
  ZIPBUILDER b;
  b.Add("docs/", "", 0);
  ZIPBUILDENTRY& ro = b.Add("docs/read only.txt", "locked", 8);
  ro.externalAttributes = 0x01 | 0x02 | 0x04 | 0x20;  // read-only, hidden, system, archive
  ro.dosDate = (uint16_t)((2001 - 1980) << 9 | 2 << 5 | 3);
  ro.dosTime = (uint16_t)(4 << 11 | 5 << 5 | 6 / 2);
  b.Add("deep/er/still/x.bin", RandomBytes(70000), 8);
  b.Add("plain.txt", "p", 0).externalAttributes = 0x01;
  MEMARCHIVE a(b.Build());
  ZIPMEMORYTARGET t;
  ASSERT_EQ(ExtractTo(a, "*", t), ZIP_OK) << t.AllMessages();
  EXPECT_TRUE(t.directories.count("out/docs"));
  EXPECT_TRUE(t.directories.count("out/deep/er/still"));
  const ZIPMEMORYTARGET::FILEDATA& f = t.files["out/docs/read only.txt"];
  EXPECT_EQ(f.data, "locked");
  EXPECT_EQ(f.attributes, (unsigned)(ZIPATTR_HIDDEN | ZIPATTR_SYSTEM | ZIPATTR_ARCHIVE));
  EXPECT_EQ(f.dosDate, ro.dosDate);
  EXPECT_EQ(f.dosTime, ro.dosTime);
  EXPECT_EQ(t.files["out/plain.txt"].attributes, (unsigned)ZIPATTR_ARCHIVE);
  EXPECT_EQ(t.files["out/deep/er/still/x.bin"].data, RandomBytes(70000));

  // On a FAT volume spaces become "_".
  ZIPMEMORYTARGET fat;
  fat.fileSystem = "FAT32";
  ASSERT_EQ(ExtractTo(a, "docs/*", fat), ZIP_OK);
  EXPECT_EQ(fat.files.count("out/docs/read_only.txt"), 1u);
  // The destination is created, but not its parents.
  ZIPMEMORYTARGET t2;
  ZIPEXTRACTOR x(a.archive, t2);
  EXPECT_EQ(x.SetDestination("missing/out"), ZIP_CREATEFAILED);
}

TEST(ZipExtract, SelectionAndListing) {
  ZIPBUILDER b;
  b.Add("data1.txt", "one", 0);
  b.Add("data[1].txt", "bracket", 0);
  b.Add("sub/data1.txt", "nested", 0);
  b.Add("dup.txt", "first", 0);
  b.Add("dup.txt", "second", 0);
  MEMARCHIVE a(b.Build());
  ZIPMEMORYTARGET t;
  // As a pattern, "data[1].txt" selects data1.txt, not itself.
  ASSERT_EQ(ExtractTo(a, "data[1].txt", t), ZIP_OK);
  EXPECT_EQ(t.files.size(), 1u);
  EXPECT_EQ(t.files["out/data1.txt"].data, "one");
  // By exact name it is found through the index.
  ZIPEXTRACTOR x(a.archive, t);
  ASSERT_EQ(x.SetDestination("out"), ZIP_OK);
  EXPECT_EQ(x.ExtractNamed("data[1].txt"), ZIP_OK);
  EXPECT_EQ(t.files["out/data[1].txt"].data, "bracket");
  EXPECT_EQ(x.ExtractNamed("nothing"), ZIP_NOMATCH);
  // Every entry of a name is extracted in order: the last one stays.
  EXPECT_EQ(x.ExtractNamed("dup.txt"), ZIP_OK);
  EXPECT_EQ(t.files["out/dup.txt"].data, "second");

  ZIPLISTING listing;
  ZIPMEMORYTARGET out;
  ZipList(a.archive, out, listing);
  ASSERT_EQ(listing.names.size(), 5u);
  EXPECT_EQ(listing.names[1], "data[1].txt");
  EXPECT_EQ(listing.sizes[2], 6u);
  EXPECT_EQ(listing.total, 3u + 7 + 6 + 5 + 6);
}

TEST(ZipExtract, DirectoriesOnlyTotalZeroAndManyEntries) {
  ZIPBUILDER dirs;
  dirs.Add("a/", "", 0);
  dirs.Add("a/b/", "", 0);
  MEMARCHIVE d(dirs.Build());
  ZIPLISTING listing;
  ZIPMEMORYTARGET t;
  ZipList(d.archive, t, listing);
  EXPECT_EQ(listing.names.size(), 2u);
  EXPECT_EQ(listing.total, 0u);
  EXPECT_EQ(ExtractTo(d, "*", t), ZIP_OK);
  EXPECT_TRUE(t.directories.count("out/a/b"));

  // Far beyond 249 entries: all listed, all extracted.
  ZIPBUILDER many;
  for (int i = 0; i < 20000; i++) many.Add("f/" + std::to_string(i) + ".txt", std::to_string(i), 0);
  MEMARCHIVE m(many.Build());
  ASSERT_EQ(m.openResult, ZIP_OK);
  ZipList(m.archive, t, listing);
  ASSERT_EQ(listing.names.size(), 20000u);
  EXPECT_EQ(listing.names[19999], "f/19999.txt");
  ZIPMEMORYTARGET all;
  ZIPEXTRACTOR x(m.archive, all);
  ASSERT_EQ(x.SetDestination("out"), ZIP_OK);
  for (int i = 0; i < 20000; i += 997) EXPECT_EQ(x.ExtractNamed(listing.names[(size_t)i].c_str()), ZIP_OK);
  EXPECT_EQ(all.files["out/f/19940.txt"].data, "19940");
}

// Decoding ahead changes nothing: the same results, messages, directories and files (contents,
// times, attributes) as decoding in turn, for good, damaged, refused and too large entries in
// one archive, on a disk that refuses every write, and for entries asked for out of order.
TEST(ZipExtract, PrefetchGivesTheSameAsDecodingInTurn) {
  ZIPBUILDER b;
  for (int i = 0; i < 40; i++) {
    std::string text = SampleText(1000 + 3000 * (size_t)i, (unsigned)i);
    b.Add("d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt", text, i % 4 ? 8 : 0);
    if (i == 10) {
      ZIPBUILDENTRY& e = b.Add("crc.txt", text, 8);
      e.overrideCrc = true;
      e.crc = Crc32Of(text) ^ 1;
    }
    if (i == 12) {
      ZIPBUILDENTRY& e = b.Add("garbage.txt", text, 8);
      e.haveCompressed = true;
      e.compressed = "\xff\xff\xff\xff" + RandomBytes(100);
    }
    if (i == 14) b.Add("../evil.txt", text, 8);
    if (i == 16) {
      ZIPBUILDENTRY& e = b.Add("short.txt", text, 8);
      e.overrideSize = true;
      e.uncompressedSize = (uint32_t)text.size() + 1;
    }
    if (i == 18) {
      ZIPBUILDENTRY& e = b.Add("bomb.txt", std::string(100000, 'A'), 8);
      e.overrideSize = true;
      e.uncompressedSize = 1000;
    }
    if (i == 20) b.Add("sig.txt", text, 0).badLocalSignature = true;
    if (i == 22) b.Add("large.txt", SampleText(ZIPPREFETCH::kMaxEntry + 1, 5), 8);
    if (i == 24) b.Add("empty/", "", 0);
  }
  MEMARCHIVE a(b.Build());
  ASSERT_EQ(a.openResult, ZIP_OK);
  // With writes refused, the bomb is left out: which of its two faults is named (the write
  // or the excess data) depends on how the output was cut into writes.
  std::vector<size_t> all, allButBomb;
  for (size_t i = 0; i < a.archive.Count(); i++) {
    all.push_back(i);
    if (a.archive.Entry(i).name != "bomb.txt") allButBomb.push_back(i);
  }
  struct ORDER {
    const char* what;
    std::vector<size_t> entries;
    bool failWrites;
    size_t ahead;  // at least so many entries come from the prefetch
  } orders[] = {
      {"in order", all, false, all.size() / 2},
      {"every write refused", allButBomb, true, all.size() / 2},
      {"again, back, far ahead and on", {0, 1, 2, 3, 3, 4, 5, 2, 6, 7, 30, 31, 32, 8, 9, 10, 11, 12, 13, 14, 40, 41}, false, 4},
  };
  for (const ORDER& o : orders) {
    ZIPMEMORYTARGET t[2];
    std::vector<int> results[2];
    for (int on = 0; on < 2; on++) {
      t[on].failWrites = o.failWrites;
      ZIPEXTRACTOR x(a.archive, t[on]);
      x.SetPrefetch(on == 1);
      ASSERT_EQ(x.SetDestination("out"), ZIP_OK);
      for (size_t i : o.entries) results[on].push_back(x.ExtractEntry(i));
      // Not the first entries, nor the ones it leaves out or has passed.
      if (on) {
        EXPECT_GE(x.DecodedAhead(), o.ahead) << o.what;
      }
    }
    EXPECT_EQ(results[0], results[1]) << o.what;
    EXPECT_EQ(t[0].messages, t[1].messages) << o.what;
    EXPECT_EQ(t[0].directories, t[1].directories) << o.what;
    ASSERT_EQ(t[0].files.size(), t[1].files.size()) << o.what;
    for (auto f0 = t[0].files.begin(), f1 = t[1].files.begin(); f0 != t[0].files.end(); ++f0, ++f1) {
      ASSERT_EQ(f0->first, f1->first) << o.what;
      EXPECT_TRUE(f0->second.data == f1->second.data) << o.what << ": " << f0->first;
      EXPECT_EQ(f0->second.dosDate, f1->second.dosDate) << f0->first;
      EXPECT_EQ(f0->second.dosTime, f1->second.dosTime) << f0->first;
      EXPECT_EQ(f0->second.attributes, f1->second.attributes) << f0->first;
      EXPECT_EQ(f0->second.closed, f1->second.closed) << f0->first;
    }
  }
}

// Hostile and broken entries: each fails alone, the good entry after it is still extracted.
TEST(ZipHostile, EachBadEntryFailsAloneAndNothingLeavesTheDestination) {
  std::string text = SampleText(20000);
  struct Case {
    const char* what;
    int expected;
    void (*make)(ZIPBUILDER&, const std::string&);
  } cases[] = {
      {"traversal by ..", ZIP_REFUSED, [](ZIPBUILDER& b, const std::string& s) { b.Add("../../evil.txt", s, 8); }},
      {"absolute path", ZIP_REFUSED, [](ZIPBUILDER& b, const std::string& s) { b.Add("/tmp/evil.txt", s, 8); }},
      {"drive letter", ZIP_REFUSED, [](ZIPBUILDER& b, const std::string& s) { b.Add("C:\\evil.txt", s, 8); }},
      {"UNC name", ZIP_REFUSED, [](ZIPBUILDER& b, const std::string& s) { b.Add("\\\\host\\share\\evil", s, 0); }},
      {"lying CRC", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("crc.txt", s, 8);
         e.overrideCrc = true;
         e.crc = Crc32Of(s) ^ 1;
       }},
      {"bomb: more data than stated", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string&) {
         ZIPBUILDENTRY& e = b.Add("bomb.txt", std::string(10000000, 'A'), 8);
         e.overrideSize = true;
         e.uncompressedSize = 1000;
       }},
      {"stored sizes disagree", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("stored.txt", s, 0);
         e.overrideSize = true;
         e.uncompressedSize = 10;
       }},
      {"less data than stated", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("short.txt", s, 8);
         e.overrideSize = true;
         e.uncompressedSize = (uint32_t)s.size() + 1;
       }},
      {"invalid deflate data", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("garbage.txt", s, 8);
         e.haveCompressed = true;
         e.compressed = "\xff\xff\xff\xff" + RandomBytes(100);
       }},
      {"truncated deflate data", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("cut.txt", s, 8);
         e.haveCompressed = true;
         e.compressed = DeflateRaw(s).substr(0, 100);
       }},
      {"bad local signature", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) { b.Add("sig.txt", s, 0).badLocalSignature = true; }},
      {"local method differs", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) { b.Add("m.txt", s, 8).localMethod = 0; }},
      {"local sizes differ", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("sz.txt", s, 0);
         e.overrideCompressedSize = true;
         e.compressedSize = 5;
         e.overrideSize = true;
         e.uncompressedSize = 5;
         e.localSame = false;
       }},
      {"local ZIP64 sizes without their field", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         b.Add("l64.txt", s, 8).localZip64Sizes = true;
       }},
      {"compressed size beyond the file", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("far.txt", s, 0);
         e.overrideCompressedSize = true;
         e.compressedSize = 0x7FFFFFF0;
         e.overrideSize = true;
         e.uncompressedSize = 0x7FFFFFF0;
       }},
      {"overlapping entries", ZIP_BADDATA, [](ZIPBUILDER& b, const std::string& s) {
         b.Add("first.txt", s, 8);
         b.Add("second.txt", s, 8).shareLocalWithPrevious = true;
       }},
      {"encrypted", ZIP_ENCRYPTED, [](ZIPBUILDER& b, const std::string& s) { b.Add("enc.txt", s, 0).flags = 1; }},
      {"unsupported method", ZIP_UNSUPPORTED, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("bzip2.txt", s, 12);
         e.haveCompressed = true;
         e.compressed = "BZh9";
       }},
      {"newer version needed", ZIP_UNSUPPORTED, [](ZIPBUILDER& b, const std::string& s) { b.Add("v.txt", s, 0).versionNeeded = 45; }},
      {"ZIP64 entry", ZIP_UNSUPPORTED, [](ZIPBUILDER& b, const std::string& s) {
         ZIPBUILDENTRY& e = b.Add("z64.txt", s, 0);
         e.overrideSize = true;
         e.uncompressedSize = 0xFFFFFFFF;
       }},
  };
  for (const Case& c : cases) {
    ZIPBUILDER b;
    c.make(b, text);
    b.Add("good.txt", "still here", 8);
    MEMARCHIVE a(b.Build());
    ASSERT_EQ(a.openResult, ZIP_OK) << c.what;
    ZIPMEMORYTARGET t;
    EXPECT_EQ(ExtractTo(a, "*", t), c.expected) << c.what << "\n" << t.AllMessages();
    EXPECT_EQ(t.files["out/good.txt"].data, "still here") << c.what;
    EXPECT_FALSE(t.messages.empty()) << c.what;
    for (const auto& f : t.files) EXPECT_EQ(f.first.compare(0, 4, "out/"), 0) << c.what << ": " << f.first;
  }
}

// The full decode without writing: sound entries pass, and each entry the reader cannot take
// is named with what it needs, the method by its name, so that a maker knows what to change.
TEST(ZipVerify, FaultsNameTheMethodOrTheDamage) {
  const std::string text = SampleText(3000);
  struct Case {
    const char* what;
    int expected;
    const char* reason;  // a part of the reason
    std::function<void(ZIPBUILDENTRY&)> make;
  } cases[] = {
      {"BZip2 as 7-Zip writes it", ZIP_UNSUPPORTED, "compressed with BZip2 (method 12)",
       [](ZIPBUILDENTRY& e) { e.method = 12; e.versionNeeded = 46; }},
      {"Deflate64", ZIP_UNSUPPORTED, "compressed with Deflate64 (method 9)",
       [](ZIPBUILDENTRY& e) { e.method = 9; e.versionNeeded = 21; }},
      {"LZMA", ZIP_UNSUPPORTED, "compressed with LZMA (method 14)", [](ZIPBUILDENTRY& e) { e.method = 14; }},
      {"a number without a name", ZIP_UNSUPPORTED, "compressed with method 77 (method 77)",
       [](ZIPBUILDENTRY& e) { e.method = 77; }},
      {"AES", ZIP_ENCRYPTED, "encrypted (AES)", [](ZIPBUILDENTRY& e) { e.method = 99; e.flags = 1; e.versionNeeded = 51; }},
      {"traditional encryption", ZIP_ENCRYPTED, "encrypted", [](ZIPBUILDENTRY& e) { e.flags = 1; }},
      {"newer version", ZIP_UNSUPPORTED, "needs version 4.5 of the ZIP format", [](ZIPBUILDENTRY& e) { e.versionNeeded = 45; }},
      {"ZIP64 entry", ZIP_UNSUPPORTED, "a ZIP64 entry", [](ZIPBUILDENTRY& e) {
         e.overrideSize = true;
         e.uncompressedSize = 0xFFFFFFFF;
       }},
      {"bad CRC", ZIP_BADDATA, "bad CRC", [](ZIPBUILDENTRY& e) {
         e.overrideCrc = true;
         e.crc = 0xDEADBEEF;
       }},
      {"flipped data byte", ZIP_BADDATA, "", [](ZIPBUILDENTRY& e) {
         e.haveCompressed = true;
         e.compressed = DeflateRaw(e.data);
         e.compressed[e.compressed.size() / 2] ^= 0x55;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZIPBUILDER b;
    b.Add("first.txt", text, 8);
    ZIPBUILDENTRY& e = b.Add("odd.bin", text, 8);
    if (c.expected != ZIP_BADDATA) {
      e.haveCompressed = true;
      e.compressed = "not data the reader may touch";
    }
    c.make(e);
    b.Add("last.txt", text, 0);
    MEMARCHIVE a(b.Build());
    ASSERT_EQ(a.openResult, ZIP_OK) << a.archive.Error();
    std::vector<ZIPFAULT> faults = ZipVerify(a.archive);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].index, 1u);
    EXPECT_EQ(faults[0].result, c.expected);
    EXPECT_NE(faults[0].reason.find(c.reason), std::string::npos) << faults[0].reason;
  }
  ZIPBUILDER sound;
  sound.Add("dir/", "", 0);
  sound.Add("dir/a.txt", text, 8);
  sound.Add("b.txt", "", 0);
  MEMARCHIVE a(sound.Build());
  EXPECT_TRUE(ZipVerify(a.archive).empty());
}

TEST(ZipHostile, BombStopsAtTheStatedSize) {
  ZIPBUILDER b;
  ZIPBUILDENTRY& e = b.Add("bomb.txt", std::string(50000000, 'A'), 8);
  e.overrideSize = true;
  e.uncompressedSize = 100000;
  MEMARCHIVE a(b.Build());
  ZIPMEMORYTARGET t;
  EXPECT_EQ(ExtractTo(a, "*", t), ZIP_BADDATA);
  EXPECT_EQ(t.bytesWritten, 100000u);
  EXPECT_NE(t.AllMessages().find("longer than the stated size"), std::string::npos) << t.AllMessages();
}

TEST(ZipExtract, WriteFailureIsReported) {
  ZIPBUILDER b;
  b.Add("a.txt", SampleText(200000), 8);
  MEMARCHIVE a(b.Build());
  ZIPMEMORYTARGET t;
  t.failWrites = true;
  EXPECT_EQ(ExtractTo(a, "*", t), ZIP_WRITEFAILED);
}

}  // namespace
