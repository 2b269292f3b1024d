// The deflate decoder on its own: streams written by zlib with every level and strategy, and
// streams written bit by bit here for the rules of the format (codes, distances, block types).
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "archive/zipdeflatecodes.h"
#include "archive/zipmethods.h"
#include "archive/zipresult.h"
#include "tests/archive/zipbuilder.h"
#include "tests/archive/ziptesthelpers.h"

namespace {

class STRINGSINK : public ZIPSINK {
 public:
  std::string data;
  bool Write(const void* p, size_t length) override {
    data.append(static_cast<const char*>(p), length);
    return true;
  }
};

// Decodes `packed` as an entry whose stated size is `stated`; the decoder's result.
int Inflate(const std::string& packed, uint64_t stated, std::string* out) {
  ZIPMEMORYSOURCE source(packed.data(), packed.size());
  ZIPINPUT input(source, 0, packed.size());
  STRINGSINK sink;
  ZIPOUTPUT output(&sink, stated);
  int rc = ZipInflate(input, output);
  output.Finish();
  *out = sink.data;
  return rc;
}

// Every period from 1 to 9: matches that overlap their own output at short distances.
std::string Periods() {
  std::string s;
  for (int period = 1; period <= 9; period++)
    for (int i = 0; i < 5000; i++) s += (char)('a' + (i % period) * 3 + period);
  return s;
}

TEST(ZipInflate, DecodesWhatZlibWrites) {
  const TESTCONTENT contents[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"periods", Periods()},
      {"text over several windows", SampleText(1500000, 3)},
      {"noise (stored blocks)", RandomBytes(300000, 5)},
      {"mixed", SampleText(200000, 8) + RandomBytes(70000, 9) + std::string(100000, '\0') + Periods()},
  };
  struct Setting {
    int level, windowBits, memLevel, strategy;
  } settings[] = {
      {0, 15, 8, Z_DEFAULT_STRATEGY}, {1, 15, 8, Z_DEFAULT_STRATEGY}, {6, 15, 8, Z_DEFAULT_STRATEGY},
      {9, 15, 9, Z_DEFAULT_STRATEGY}, {9, 9, 1, Z_DEFAULT_STRATEGY},  {6, 15, 8, Z_FILTERED},
      {6, 15, 8, Z_HUFFMAN_ONLY},     {6, 15, 8, Z_RLE},              {6, 15, 8, Z_FIXED},
  };
  for (const Setting& s : settings)
    for (const TESTCONTENT& c : contents) {
      std::string packed = DeflateRaw(c.data, s.level, s.windowBits, s.memLevel, s.strategy);
      std::string out;
      EXPECT_EQ(Inflate(packed, c.data.size(), &out), ZIP_OK)
          << c.name << ", level " << s.level << ", strategy " << s.strategy;
      EXPECT_TRUE(out == c.data) << c.name << ", level " << s.level << ", strategy " << s.strategy
                                 << ": " << out.size() << " of " << c.data.size() << " bytes";
    }
}

// A deflate stream written bit by bit, least significant bit first; Huffman codes go most
// significant bit first, as the format packs them.
class BITWRITER {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; i++) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; i--) Bit((code >> i) & 1);
  }
  std::string Done() const {
    std::string s = bytes_;
    if (n_) s += (char)acc_;
    return s;
  }
  // A block's first three bits: the last-block flag and the type (0 stored, 1 fixed, 2 dynamic).
  void Header(bool last, uint32_t type) {
    Put(last, 1);
    Put(type, 2);
  }
  void Stored(const std::string& data, bool last) {
    Header(last, 0);
    if (n_) Put(0, 8 - n_);
    Put((uint32_t)data.size(), 16);
    Put(~(uint32_t)data.size() & 0xFFFF, 16);
    bytes_ += data;
  }

 private:
  void Bit(uint32_t b) {
    acc_ |= b << n_;
    if (++n_ == 8) {
      bytes_ += (char)acc_;
      acc_ = 0;
      n_ = 0;
    }
  }
  std::string bytes_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

// A prefix code given by its code lengths: the canonical codes of the format.
struct CODE {
  std::vector<uint8_t> lens;
  std::vector<uint32_t> codes;
  explicit CODE(std::vector<uint8_t> l) : lens(std::move(l)), codes(lens.size()) {
    unsigned count[16] = {0}, next[16] = {0};
    for (uint8_t n : lens) count[n]++;
    count[0] = 0;
    for (int bits = 1, code = 0; bits < 16; bits++) next[bits] = code = (code + count[bits - 1]) << 1;
    for (size_t s = 0; s < lens.size(); s++)
      if (lens[s]) codes[s] = next[lens[s]]++;
  }
  void Emit(BITWRITER& w, unsigned sym) const { w.Code(codes.at(sym), lens.at(sym)); }
};

CODE FixedLitlen() {
  std::vector<uint8_t> l(288, 8);
  for (int i = 144; i < 256; i++) l[i] = 9;
  for (int i = 256; i < 280; i++) l[i] = 7;
  return CODE(l);
}
CODE FixedDist() { return CODE(std::vector<uint8_t>(32, 5)); }

// A match of `length` at `distance` through the given codes.
void Match(BITWRITER& w, const CODE& litlen, const CODE& dist, unsigned length, unsigned distance) {
  int l = 28;
  while (kDeflateLengthBase[l] > length) l--;
  litlen.Emit(w, 257 + l);
  w.Put(length - kDeflateLengthBase[l], kDeflateLengthExtra[l]);
  int d = 29;
  while (kDeflateDistBase[d] > distance) d--;
  dist.Emit(w, d);
  w.Put(distance - kDeflateDistBase[d], kDeflateDistExtra[d]);
}

// Precode lengths: values 0 to 12 in four bits, 13 to 15 and the repeats 16 to 18 in five.
std::vector<uint8_t> DefaultPrecode() {
  std::vector<uint8_t> p(19, 4);
  for (int s = 13; s < 19; s++) p[s] = 5;
  return p;
}

// The header of a dynamic block; `lengthSymbols` are the precode symbols with their extra
// bits, written as they stand (empty: every length written plainly).
void DynamicHeader(BITWRITER& w, bool last, size_t nlit, size_t ndist, const std::vector<uint8_t>& lens,
                   const std::vector<uint8_t>& precodeLens = DefaultPrecode(),
                   const std::vector<std::pair<unsigned, unsigned>>& lengthSymbols = {}) {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  w.Header(last, 2);
  w.Put((uint32_t)(nlit - 257), 5);
  w.Put((uint32_t)(ndist - 1), 5);
  w.Put(19 - 4, 4);
  for (int i = 0; i < 19; i++) w.Put(precodeLens[order[i]], 3);
  CODE pre(precodeLens);
  if (lengthSymbols.empty()) {
    for (uint8_t n : lens) pre.Emit(w, n);
  } else {
    for (auto& s : lengthSymbols) {
      pre.Emit(w, s.first);
      if (s.first == 16) w.Put(s.second, 2);
      if (s.first == 17) w.Put(s.second, 3);
      if (s.first == 18) w.Put(s.second, 7);
    }
  }
}

// After a dynamic header: 'a' and the end of block through the block's own code, so that only
// the rule under test can make the stream fail.
std::string AWithEnd(BITWRITER& w, const std::vector<uint8_t>& lit) {
  CODE l(lit);
  l.Emit(w, 'a');
  l.Emit(w, 256);
  return w.Done();
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A final dynamic block of `nlit` literal/length codes with the given lengths (the others
// unused) and one distance code of one bit, holding 'a' and the end of block where it can.
std::string BlockWithLengths(size_t nlit, const std::vector<std::pair<unsigned, uint8_t>>& lengths) {
  std::vector<uint8_t> lit(nlit, 0);
  for (auto& l : lengths) lit[l.first] = l.second;
  BITWRITER w;
  DynamicHeader(w, true, nlit, 1, Concat(lit, {1}));
  CODE code(lit);
  if (lit['a']) code.Emit(w, 'a');
  if (lit[256]) code.Emit(w, 256);
  return w.Done();
}

// Literal/length lengths giving 'a', 'b' and the end of block codes of 1, 2 and 2 bits.
std::vector<uint8_t> SmallLitlen() {
  std::vector<uint8_t> l(257, 0);
  l['a'] = 1;
  l['b'] = 2;
  l[256] = 2;
  return l;
}

// Two dynamic blocks: the first with a complete distance code and a match through it, the
// second with `dist` as its distance code and a match whose distance code is the bit `missing`,
// which that code lacks. The first block leaves usable entries behind in the tables.
std::string MatchThroughMissingCode(const std::vector<uint8_t>& dist, unsigned missing) {
  BITWRITER w;
  std::vector<uint8_t> lit(258, 0);
  lit['a'] = 1;
  lit[256] = 2;
  lit[257] = 2;  // length 3
  std::vector<uint8_t> full = {1, 1};  // distances 1 and 2
  CODE l(lit), d(full);
  DynamicHeader(w, false, 258, 2, Concat(lit, full));
  l.Emit(w, 'a');
  Match(w, l, d, 3, 1);
  l.Emit(w, 256);
  DynamicHeader(w, true, 258, dist.size(), Concat(lit, dist));
  l.Emit(w, 'a');
  l.Emit(w, 257);
  w.Put(missing, 1);
  l.Emit(w, 256);
  return w.Done();
}

TEST(ZipInflate, FormatRules) {
  const CODE fl = FixedLitlen(), fd = FixedDist();
  std::string block32k = RandomBytes(32768, 21);
  struct Case {
    const char* name;
    int result;
    std::string expected;  // output on success
    std::string (*make)(const CODE& fl, const CODE& fd, const std::string& block32k);
  } cases[] = {
      {"stored block", ZIP_OK, "hello", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         w.Stored("hello", true);
         return w.Done();
       }},
      {"stored length without its complement", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         std::string s = "\x01\x05\x00\xfb\xffhello";
         return s;
       }},
      {"reserved block type", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         w.Header(true, 3);
         w.Put(0, 32);
         return w.Done();
       }},
      {"no data at all", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         return std::string();
       }},
      {"no final block", ZIP_BADDATA, "ab", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         w.Stored("ab", false);
         return w.Done();
       }},
      {"bytes after the final block are ignored", ZIP_OK, "ab", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         w.Stored("ab", true);
         return w.Done() + "trailing garbage";
       }},
      {"match at the farthest distance, across block types", ZIP_OK, block32k + block32k.substr(0, 258),
       [](const CODE& fl, const CODE& fd, const std::string& b) {
         BITWRITER w;
         w.Stored(b, false);
         w.Header(true, 1);
         Match(w, fl, fd, 258, 32768);
         fl.Emit(w, 256);
         return w.Done();
       }},
      {"distance before the start of the data", ZIP_BADDATA, "", [](const CODE& fl, const CODE& fd, const std::string&) {
         BITWRITER w;
         w.Header(true, 1);
         fl.Emit(w, 'a');
         Match(w, fl, fd, 3, 2);
         fl.Emit(w, 256);
         return w.Done();
       }},
      {"literal/length symbol 286", ZIP_BADDATA, "", [](const CODE& fl, const CODE&, const std::string&) {
         BITWRITER w;
         w.Header(true, 1);
         fl.Emit(w, 'a');
         fl.Emit(w, 286);
         w.Put(0, 16);
         return w.Done();
       }},
      {"distance symbol 30", ZIP_BADDATA, "", [](const CODE& fl, const CODE& fd, const std::string&) {
         BITWRITER w;
         w.Header(true, 1);
         fl.Emit(w, 'a');
         fl.Emit(w, 257);
         fd.Emit(w, 30);
         fl.Emit(w, 256);
         return w.Done();
       }},
      {"287 literal/length codes", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         return BlockWithLengths(287, {{'a', 1}, {256, 1}});
       }},
      {"no end-of-block code", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         return BlockWithLengths(257, {{'a', 1}, {'b', 1}});
       }},
      {"one distance code of one bit", ZIP_OK, "aaaaa", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         std::vector<uint8_t> lit(258, 0);
         lit['a'] = 1;
         lit[256] = 2;
         lit[257] = 2;  // length 3
         std::vector<uint8_t> dist(2, 0);
         dist[1] = 1;  // distance 2, alone
         DynamicHeader(w, true, 258, 2, Concat(lit, dist));
         CODE l(lit), d(dist);
         l.Emit(w, 'a');
         l.Emit(w, 'a');
         Match(w, l, d, 3, 2);
         l.Emit(w, 256);
         return w.Done();
       }},
      {"literals only, no distance code", ZIP_OK, "abba", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         std::vector<uint8_t> lit = SmallLitlen();
         DynamicHeader(w, true, 257, 1, Concat(lit, {0}));
         CODE l(lit);
         for (char c : std::string("abba")) l.Emit(w, (unsigned char)c);
         l.Emit(w, 256);
         return w.Done();
       }},
      {"a match where the block has no distance code", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         return MatchThroughMissingCode({0}, 0);
       }},
      {"a match through the unused half of a one-bit distance code", ZIP_BADDATA, "",
       [](const CODE&, const CODE&, const std::string&) { return MatchThroughMissingCode({0, 1}, 1); }},
      {"incomplete literal/length code", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         return BlockWithLengths(257, {{'a', 2}, {256, 2}});
       }},
      {"over-subscribed literal/length code", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         return BlockWithLengths(257, {{'a', 1}, {'b', 1}, {256, 1}});
       }},
      {"repeat of the previous length with none before", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         // Three repeats of nothing, then what would be a valid set: 'a' and the end of block.
         DynamicHeader(w, true, 257, 1, {}, DefaultPrecode(),
                       {{16, 0}, {18, 83}, {1, 0}, {18, 127}, {18, 9}, {1, 0}, {0, 0}});
         std::vector<uint8_t> lit(257, 0);
         lit['a'] = 1;
         lit[256] = 1;
         return AWithEnd(w, lit);
       }},
      {"repeat past the last length", ZIP_BADDATA, "", [](const CODE&, const CODE&, const std::string&) {
         BITWRITER w;
         // 138 and 119 zeros, then 11 more where one length is left.
         DynamicHeader(w, true, 257, 1, {}, DefaultPrecode(), {{18, 127}, {18, 108}, {18, 0}});
         return w.Done() + std::string(8, '\0');
       }},
      {"cut off inside a block", ZIP_BADDATA, "", [](const CODE& fl, const CODE&, const std::string&) {
         BITWRITER w;
         w.Header(true, 1);
         for (char c : std::string("abcdefgh")) fl.Emit(w, (unsigned char)c);
         return w.Done();
       }},
  };
  for (const Case& c : cases) {
    std::string packed = c.make(fl, fd, block32k);
    const std::string& expected = c.expected;
    std::string out;
    uint64_t stated = c.result == ZIP_OK ? expected.size() : 1 << 20;
    EXPECT_EQ(Inflate(packed, stated, &out), c.result) << c.name;
    if (c.result == ZIP_OK) {
      EXPECT_TRUE(out == expected) << c.name << ": " << out.size() << " bytes";
    }
  }
}

TEST(ZipInflate, LongCodesUseSubtables) {
  // Code lengths 1 to 15 (and a second 15): the rarest symbols need every bit of both tables.
  std::vector<uint8_t> lit(286, 0);
  const unsigned litSyms[16] = {'e', 't', 'a', 'o', 'i', 'n', 's', 'h', 'r', 'd', 'l', 'u', 256, 285, 'z', 265};
  for (unsigned i = 0; i < 16; i++) lit[litSyms[i]] = (uint8_t)(i < 15 ? i + 1 : 15);
  std::vector<uint8_t> dist(30, 0);
  for (unsigned i = 0; i < 16; i++) dist[29 - i] = (uint8_t)(i < 15 ? i + 1 : 15);  // 29 is the 1-bit code
  CODE l(lit), d(dist);
  BITWRITER w;
  DynamicHeader(w, true, 286, 30, Concat(lit, dist));
  std::string expected;
  std::string text = RandomBytes(30000, 4);
  for (unsigned char c : text) {
    unsigned sym = litSyms[c % 13 == 12 ? 14 : c % 13];  // the letters, 'z' with 15 bits among them
    l.Emit(w, sym);
    expected += (char)sym;
  }
  // Matches through the longest codes: length 258 (symbol 285, 14 bits), 11 and 12 (symbol 265,
  // 15 bits); distances of symbols 29 (1 bit), 14 and 15 (15 bits) and 16 (14 bits).
  const unsigned distances[] = {24577, 30000, 129, 190, 193, 257};
  for (unsigned distance : distances) {
    for (unsigned length : {258u, 11u, 12u}) {
      Match(w, l, d, length, distance);
      for (unsigned k = 0; k < length; k++) expected += expected[expected.size() - distance];
    }
  }
  l.Emit(w, 'z');
  expected += 'z';
  l.Emit(w, 256);
  std::string out;
  EXPECT_EQ(Inflate(w.Done(), expected.size(), &out), ZIP_OK);
  EXPECT_TRUE(out == expected) << out.size() << " of " << expected.size() << " bytes";
}

TEST(ZipInflate, CompressedDataLongerThanOneReadBlock) {
  // Stored blocks of 65,535 bytes each, read in blocks of 64 KiB: headers straddle the reads.
  std::string data = RandomBytes(700001, 33);
  std::string packed = DeflateRaw(data, 0);
  std::string out;
  EXPECT_EQ(Inflate(packed, data.size(), &out), ZIP_OK);
  EXPECT_TRUE(out == data);
  // Cut at every read boundary and within the last bytes: always a failure.
  for (size_t cut : {(size_t)65536, (size_t)65537, packed.size() - 1, packed.size() - 5}) {
    EXPECT_NE(Inflate(packed.substr(0, cut), data.size(), &out), ZIP_OK) << cut;
  }
}

TEST(ZipInflate, DataPastTheStatedSizeStopsThere) {
  // The decoder sizes its window by the stated size: streams that go on past it, in stored
  // blocks, in literals or in long matches, fail with exactly the stated bytes handed on.
  const TESTCONTENT contents[] = {
      {"noise (stored blocks)", RandomBytes(300000, 41)},
      {"text", SampleText(300000, 42)},
      {"one long run", std::string(300000, 'z')},
      {"periods", Periods()},
  };
  for (const TESTCONTENT& c : contents)
    for (int level : {0, 6})
      for (uint64_t stated : {0, 1, 257, 258, 259, 4000, 32768, 40000, 163840, 200000}) {
        if (stated >= c.data.size()) continue;
        std::string packed = DeflateRaw(c.data, level);
        std::string out;
        EXPECT_EQ(Inflate(packed, stated, &out), ZIP_BADDATA) << c.name << ", level " << level << ", " << stated;
        EXPECT_TRUE(out == c.data.substr(0, stated))
            << c.name << ", level " << level << ", " << stated << ": " << out.size() << " bytes";
      }
}

}  // namespace
