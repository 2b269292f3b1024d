// The legacy methods (shrink, reduce, implode) against the test encoders, and every method's
// behaviour on damaged data: a failure for the entry, never a crash or a hang.
#include <gtest/gtest.h>

#include "archive/zipresult.h"
#include "tests/archive/zipbuilder.h"
#include "tests/archive/zipencoders.h"
#include "tests/archive/ziptesthelpers.h"

namespace {

struct METHOD {
  const char* name;
  int method;
  unsigned flags;
  std::string (*encode)(const std::string&, unsigned flags, int method);
};

const METHOD kMethods[] = {
    {"shrink", 1, 0, [](const std::string& d, unsigned, int) { return ShrinkEncode(d); }},
    {"reduce1", 2, 0, [](const std::string& d, unsigned, int m) { return ReduceEncode(d, m - 1); }},
    {"reduce2", 3, 0, [](const std::string& d, unsigned, int m) { return ReduceEncode(d, m - 1); }},
    {"reduce3", 4, 0, [](const std::string& d, unsigned, int m) { return ReduceEncode(d, m - 1); }},
    {"reduce4", 5, 0, [](const std::string& d, unsigned, int m) { return ReduceEncode(d, m - 1); }},
    {"implode 4K 2 trees", 6, 0, [](const std::string& d, unsigned f, int) { return ImplodeEncode(d, f); }},
    {"implode 8K 2 trees", 6, 2, [](const std::string& d, unsigned f, int) { return ImplodeEncode(d, f); }},
    {"implode 4K 3 trees", 6, 4, [](const std::string& d, unsigned f, int) { return ImplodeEncode(d, f); }},
    {"implode 8K 3 trees", 6, 6, [](const std::string& d, unsigned f, int) { return ImplodeEncode(d, f); }},
    {"deflate", 8, 0, [](const std::string& d, unsigned, int) { return DeflateRaw(d); }},
};

std::string Runs() {
  std::string s(70000, 'A');
  s += std::string(5000, (char)144);  // the reduce method's escape byte, repeated
  s += SampleText(3000);
  s += std::string(9000, '\0');
  return s;
}

// An archive of one entry with the given compressed data.
std::string OneEntry(const METHOD& m, const std::string& data, const std::string& packed) {
  ZIPBUILDER b;
  ZIPBUILDENTRY& e = b.Add("entry.bin", data, m.method);
  e.flags = (uint16_t)m.flags;
  e.haveCompressed = true;
  e.compressed = packed;
  return b.Build();
}

int Decode(const std::string& archive, std::string* out) {
  MEMARCHIVE a(archive);
  ZIPMEMORYTARGET t;
  int rc = ExtractTo(a, "*", t);
  *out = t.files["out/entry.bin"].data;
  return rc;
}

TEST(ZipMethods, RoundTrips) {
  const TESTCONTENT contents[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"short text", "abracadabra abracadabra"},
      {"text", SampleText(300000)},
      {"random", RandomBytes(60000)},
      {"runs", Runs()},
  };
  for (const METHOD& m : kMethods)
    for (const TESTCONTENT& c : contents) {
      std::string packed = m.encode(c.data, m.flags, m.method);
      std::string out;
      EXPECT_EQ(Decode(OneEntry(m, c.data, packed), &out), ZIP_OK) << m.name << ", " << c.name;
      EXPECT_TRUE(out == c.data) << m.name << ", " << c.name << ": " << out.size() << " of "
                                 << c.data.size() << " bytes";
    }
}

TEST(ZipMethods, ShrinkPartialClearsAndWideCodes) {
  // Random bytes fill the 8192 codes again and again: partial clears and 13-bit codes.
  std::string data = RandomBytes(400000, 3) + SampleText(200000, 5);
  std::string packed = ShrinkEncode(data);
  std::string out;
  EXPECT_EQ(Decode(OneEntry(kMethods[0], data, packed), &out), ZIP_OK);
  EXPECT_TRUE(out == data);
}

TEST(ZipMethods, DamagedDataFailsTheEntry) {
  std::string data = SampleText(40000, 9);
  for (const METHOD& m : kMethods) {
    std::string packed = m.encode(data, m.flags, m.method);
    std::string out;
    // Cut short: the output cannot be complete.
    EXPECT_NE(Decode(OneEntry(m, data, packed.substr(0, packed.size() / 2)), &out), ZIP_OK) << m.name;
    EXPECT_NE(Decode(OneEntry(m, data, ""), &out), ZIP_OK) << m.name;
    // Flipped bytes: a failure, or (when only padding changed) the right data.
    unsigned x = 12345;
    for (int round = 0; round < 40; round++) {
      std::string bad = packed;
      for (int k = 0; k < 3; k++) {
        x = x * 1103515245u + 12345u;
        bad[(x >> 8) % bad.size()] ^= (char)(1 + (x >> 24) % 255);
      }
      int rc = Decode(OneEntry(m, data, bad), &out);
      if (rc == ZIP_OK) {
        EXPECT_TRUE(out == data) << m.name << " round " << round;
      }
    }
    // Pure noise.
    EXPECT_NE(Decode(OneEntry(m, data, RandomBytes(5000, 77)), &out), ZIP_OK) << m.name;
  }
}

TEST(ZipMethods, StatedSizeBoundsEveryMethod) {
  // A stated size below the real one: the output stops there and the entry fails.
  std::string data = SampleText(100000, 4);
  for (const METHOD& m : kMethods) {
    ZIPBUILDER b;
    ZIPBUILDENTRY& e = b.Add("entry.bin", data, m.method);
    e.flags = (uint16_t)m.flags;
    e.haveCompressed = true;
    e.compressed = m.encode(data, m.flags, m.method);
    e.overrideSize = true;
    e.uncompressedSize = 1000;
    MEMARCHIVE a(b.Build());
    ZIPMEMORYTARGET t;
    EXPECT_NE(ExtractTo(a, "*", t), ZIP_OK) << m.name;
    EXPECT_LE(t.bytesWritten, 1000u) << m.name;
  }
}

}  // namespace
