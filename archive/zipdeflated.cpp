// Method 8: raw deflate streams (RFC 1951), decoded with 64-bit bit buffers and one-lookup
// tables: each table entry gives a symbol's value, its code length and its extra bits at once,
// so a literal costs one lookup and a match two. The output passes through a window of 32 KiB
// history plus a chunk, handed on whenever the chunk fills (an entry smaller than that gets a
// window of its own size); memory stays fixed per entry. The input is decoded where it was read.
#include <cstring>
#include <new>

#include "archive/zipdeflatecodes.h"
#include "archive/zipmethods.h"

// The bit buffer is filled by loading eight input bytes as one little-endian word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the deflate decoder assumes little-endian loads");

const uint16_t kDeflateLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,   10,  11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kDeflateLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDeflateDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                       33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                       1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDeflateDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

namespace {

// Table entries: bits 0-7 the bits to consume (code and extra bits), bits 8-11 the code's own
// length (or a sub-table's index bits), flags in 12-15, the value (literal, base, sub-table
// start, or precode symbol) in 16-31.
const uint32_t kEndOfBlock = 1u << 12;
const uint32_t kSubtable = 1u << 13;
const uint32_t kExceptional = 1u << 14;  // end of block, sub-table pointer or invalid code
const uint32_t kLiteral = 1u << 15;
const uint32_t kInvalid = kExceptional;

const unsigned kLitlenBits = 11;
const unsigned kDistBits = 8;
const unsigned kPrecodeBits = 7;
// Largest tables the root sizes allow for 288 and 32 symbols of at most 15 bits, with room.
const unsigned kLitlenEntries = 2560;
const unsigned kDistEntries = 512;

const unsigned kHistory = 32768;
const unsigned kChunk = 131072;
const unsigned kMaxMatch = 258;

const uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum TABLEKIND { LITLEN, DIST, PRECODE };

uint32_t Entry(uint32_t value, unsigned codeBits, unsigned extraBits, uint32_t flags) {
  return value << 16 | flags | codeBits << 8 | (codeBits + extraBits);
}

// The entry of symbol `sym` whose code leaves `bits` bits to consume in its table.
uint32_t SymbolEntryOf(TABLEKIND kind, unsigned sym, unsigned bits) {
  switch (kind) {
    case LITLEN:
      if (sym < 256) return Entry(sym, bits, 0, kLiteral);
      if (sym == 256) return Entry(0, bits, 0, kExceptional | kEndOfBlock);
      if (sym <= 285) return Entry(kDeflateLengthBase[sym - 257], bits, kDeflateLengthExtra[sym - 257], 0);
      return kInvalid;
    case DIST:
      if (sym < 30) return Entry(kDeflateDistBase[sym], bits, kDeflateDistExtra[sym], 0);
      return kInvalid;
    case PRECODE:
      return Entry(sym, bits, 0, 0);
  }
  return kInvalid;
}

// Each kind's entries with a code length of 0, built once: an entry is its symbol's plus
// the code length in both of its length fields (invalid entries stay invalid).
struct SYMBOLENTRIES {
  uint32_t litlen[288];
  uint32_t dist[32];
  uint32_t precode[19];
  SYMBOLENTRIES() {
    for (unsigned sym = 0; sym < 288; sym++) litlen[sym] = SymbolEntryOf(LITLEN, sym, 0);
    for (unsigned sym = 0; sym < 32; sym++) dist[sym] = SymbolEntryOf(DIST, sym, 0);
    for (unsigned sym = 0; sym < 19; sym++) precode[sym] = SymbolEntryOf(PRECODE, sym, 0);
  }
  const uint32_t* Of(TABLEKIND kind) const { return kind == LITLEN ? litlen : kind == DIST ? dist : precode; }
};

const SYMBOLENTRIES& SymbolEntries() {
  static const SYMBOLENTRIES entries;
  return entries;
}

// The canonical code after `huff` (bit-reversed, `len` bits): the reversed code is incremented
// from its top bit down.
unsigned NextCode(unsigned huff, unsigned len) {
  unsigned incr = 1u << (len - 1);
  while (huff & incr) incr >>= 1;
  return incr ? (huff & (incr - 1)) + incr : 0;
}

// Builds the decoding table of a canonical code from its code lengths, with sub-tables for
// codes longer than the root. The same codes are accepted as by zlib: no over-subscribed
// code, and an incomplete one only as a single code of one bit (or none at all).
bool BuildTable(TABLEKIND kind, const uint8_t* lens, unsigned n, unsigned root, uint32_t* table,
                unsigned capacity) {
  // Neighbouring symbols mostly share a length: two counts per length, so that one increment
  // need not wait for the one before it.
  unsigned pair[2][16] = {{0}};
  unsigned i = 0;
  for (; i + 1 < n; i += 2) {
    pair[0][lens[i]]++;
    pair[1][lens[i + 1]]++;
  }
  if (i < n) pair[0][lens[i]]++;
  unsigned count[16];
  for (unsigned len = 0; len < 16; len++) count[len] = pair[0][len] + pair[1][len];
  unsigned maxLen = 15;
  while (maxLen > 0 && count[maxLen] == 0) maxLen--;
  unsigned rootSize = 1u << root;
  int left = 1;
  for (unsigned len = 1; len <= 15; len++) {
    left <<= 1;
    left -= (int)count[len];
    if (left < 0) return false;
  }
  if (left > 0 && maxLen != 0 && (kind == PRECODE || maxLen != 1)) return false;
  if (maxLen == 0) {
    for (unsigned k = 0; k < rootSize; k++) table[k] = kInvalid;
    return true;
  }

  unsigned offsets[16];
  offsets[1] = 0;
  for (unsigned len = 1; len < 15; len++) offsets[len + 1] = offsets[len] + count[len];
  // The unused symbols go last, where nothing reads them.
  offsets[0] = n - count[0];
  uint16_t sorted[288];
  for (unsigned sym = 0; sym < n; sym++) sorted[offsets[lens[sym]]++] = (uint16_t)sym;
  const uint32_t* entries = SymbolEntries().Of(kind);
  const uint32_t perBit = 1u << 8 | 1u;  // one more bit in both length fields

  // Codes up to the root length: the entry of a code of length `len` repeats every 2^len
  // entries, so the first 2^len entries are built and then doubled for the next length. Entries
  // no code reaches stay invalid; those of longer codes' prefixes are overwritten below.
  unsigned minLen = 1;
  while (count[minLen] == 0) minLen++;
  unsigned filled = 1u << (minLen < root ? minLen : root);
  for (unsigned k = 0; k < filled; k++) table[k] = kInvalid;
  unsigned huff = 0;  // the current code, bit-reversed as it appears in the stream
  i = 0;              // the next symbol in `sorted`
  for (unsigned len = minLen; len <= root; len++) {
    if ((1u << len) > filled) {
      memcpy(table + filled, table, filled * sizeof *table);
      filled <<= 1;
    }
    for (unsigned c = count[len]; c; c--) {
      table[huff] = entries[sorted[i++]] + len * perBit;
      huff = NextCode(huff, len);
    }
  }
  while (filled < rootSize) {
    memcpy(table + filled, table, filled * sizeof *table);
    filled <<= 1;
  }

  // Longer codes go to sub-tables, one per root prefix, each as wide as its longest code.
  unsigned total = n - count[0];
  unsigned used = rootSize;
  unsigned low = ~0u, subStart = 0, subBits = 0;
  unsigned rootMask = rootSize - 1;
  unsigned len = root + 1;
  for (; i < total; i++) {
    unsigned sym = sorted[i];
    while (count[len] == 0) len++;
    if ((huff & rootMask) != low) {
      // A new sub-table, as wide as the codes that share this root prefix need.
      subBits = len - root;
      int room = 1 << subBits;
      while (subBits + root < maxLen) {
        room -= (int)count[subBits + root];
        if (room <= 0) break;
        subBits++;
        room <<= 1;
      }
      subStart = used;
      used += 1u << subBits;
      if (used > capacity) return false;
      low = huff & rootMask;
      table[low] = Entry(subStart, subBits, root - subBits, kExceptional | kSubtable);
    }
    uint32_t e = entries[sym] + (len - root) * perBit;
    for (unsigned k = huff >> root; k < (1u << subBits); k += 1u << (len - root)) table[subStart + k] = e;
    count[len]--;
    huff = NextCode(huff, len);
  }
  return true;
}

// The bit buffer and the read position. The decoding loop keeps a copy in locals: its byte
// stores may alias anything, and would otherwise send these through memory at every symbol.
struct BITSTATE {
  uint64_t bits = 0;
  unsigned count = 0;  // valid bits in `bits` (those above are the next input, or zero)
  const uint8_t* in = nullptr;
  // Needs eight readable input bytes; leaves 56 to 63 valid bits.
  void FastRefill() {
    uint64_t word;
    memcpy(&word, in, 8);
    bits |= word << count;
    in += (63 - count) >> 3;
    count |= 56;
  }
  uint32_t Take(unsigned n) {
    uint32_t v = (uint32_t)(bits & ((1ull << n) - 1));
    bits >>= n;
    count -= n;
    return v;
  }
};

// The extra bits after a length or distance code whose entry is `e`, from the bit buffer as
// it was before the code. Code and extra bits take at most 28 bits: 32-bit arithmetic is enough,
// and as these entries carry no flags, both shift counts are their fields' low five bits (which
// is all a 32-bit shift uses).
inline uint32_t ExtraBits(uint64_t bits, uint32_t e) {
  return ((uint32_t)bits & ((1u << (e & 31)) - 1)) >> ((e >> 8) & 31);
}

inline void Copy8(uint8_t* dst, const uint8_t* src) {
  uint64_t v;
  memcpy(&v, src, 8);
  memcpy(dst, &v, 8);
}

// Repeats the `length` bytes that start `distance` back (1 to the data's start) at `out`, in
// eight-byte pieces: each load reads only bytes already written. The first 32 bytes are
// stored whatever the length, so most matches need no loop; up to kCopySlack bytes past the
// match's end are overwritten. Returns the match's end.
const unsigned kCopySlack = 64;
inline uint8_t* CopyMatch(uint8_t* out, size_t distance, unsigned length) {
  uint8_t* end = out + length;
  const uint8_t* src = out - distance;
  if (distance < 8) {
    if (distance == 1) {
      uint64_t run = 0x0101010101010101ull * *src;
      memcpy(out, &run, 8);
      memcpy(out + 8, &run, 8);
      memcpy(out + 16, &run, 8);
      memcpy(out + 24, &run, 8);
      for (out += 32; out < end; out += 8) memcpy(out, &run, 8);
      return end;
    }
    // A short period: its first repeats byte by byte, until a multiple of the period lies at
    // least eight bytes back; from there on that multiple is the distance of whole pieces.
    static const uint8_t kPeriod[8] = {0, 0, 8, 9, 8, 10, 12, 14};
    uint8_t* head = out + (kPeriod[distance] - distance);
    do *out++ = *src++;
    while (out < head);
    if (out >= end) return end;
    src = out - kPeriod[distance];
  } else if (distance >= 16) {
    // Sixteen bytes at a time where a piece cannot overlap its own source.
    memcpy(out, src, 16);
    memcpy(out + 16, src + 16, 16);
    for (out += 32, src += 32; out < end; out += 16, src += 16) memcpy(out, src, 16);
    return end;
  }
  Copy8(out, src);
  Copy8(out + 8, src + 8);
  Copy8(out + 16, src + 16);
  Copy8(out + 24, src + 24);
  for (out += 32, src += 32; out < end; out += 8, src += 8) Copy8(out, src);
  return end;
}

class INFLATER {
 public:
  INFLATER(ZIPINPUT& input, ZIPOUTPUT& output) : input_(input), output_(output) {}
  ~INFLATER() {
    delete[] window_;
    delete[] litlen_;
    delete[] dist_;
  }
  INFLATER(const INFLATER&) = delete;
  INFLATER& operator=(const INFLATER&) = delete;

  int Run();

 private:
  bool Allocate();
  bool FillInput();
  bool SlowRefill();
  // The same for a copy of the bit state kept in locals (inlined, so that the copy can stay in
  // registers).
  __attribute__((always_inline)) bool SlowRefill(BITSTATE& s) {
    s_ = s;
    bool more = SlowRefill();
    s = s_;
    return more;
  }
  // At least 56 bits in the buffer (zeros past the end, counted); false once the stream has
  // used bits it does not have, or the source failed.
  bool Refill() {
    if (__builtin_expect(inEnd_ - s_.in >= 8, 1)) {
      s_.FastRefill();
      return true;
    }
    return SlowRefill();
  }
  uint32_t Take(unsigned n) { return s_.Take(n); }
  bool Flush(bool slide);
  // Flushes and slides the window; false unless `n` bytes are free after it (a window sized
  // for the entry never slides: the data goes past its stated size).
  bool Room(size_t n) { return Flush(true) && (size_t)(outLimit_ - out_) >= n; }
  int Stored();
  bool ReadDynamicTables();
  int Block(const uint32_t* litlen, const uint32_t* dist);
  int BlockBmi2(const uint32_t* litlen, const uint32_t* dist);
  int BlockBody(const uint32_t* litlen, const uint32_t* dist);

  ZIPINPUT& input_;
  ZIPOUTPUT& output_;
  uint8_t* window_ = nullptr;
  uint8_t* out_ = nullptr;
  uint8_t* flushed_ = nullptr;
  uint8_t* outLimit_ = nullptr;
  BITSTATE s_;
  const uint8_t* inEnd_ = nullptr;
  bool inputDone_ = false;
  bool sourceFailed_ = false;
  uint64_t padded_ = 0;   // zero bits added past the end of the data
  uint32_t* litlen_ = nullptr;
  uint32_t* dist_ = nullptr;
  uint32_t precode_[1u << kPrecodeBits];
};

// The fixed codes' tables, built once for the process.
struct FIXEDTABLES {
  uint32_t litlen[kLitlenEntries];
  uint32_t dist[kDistEntries];
  FIXEDTABLES() {
    uint8_t lens[288 + 32];
    memset(lens, 8, 144);
    memset(lens + 144, 9, 112);
    memset(lens + 256, 7, 24);
    memset(lens + 280, 8, 8);
    memset(lens + 288, 5, 32);
    BuildTable(LITLEN, lens, 288, kLitlenBits, litlen, kLitlenEntries);
    BuildTable(DIST, lens + 288, 32, kDistBits, dist, kDistEntries);
  }
};

const FIXEDTABLES& Fixed() {
  static const FIXEDTABLES tables;
  return tables;
}

bool INFLATER::Allocate() {
  // An entry smaller than the window gets a window of its stated size and one match more, so
  // it is decoded in one piece; beyond that size the output refuses the data anyway.
  size_t windowSize = kHistory + kChunk;
  if (output_.Remaining() + kMaxMatch + 1 < windowSize) windowSize = (size_t)output_.Remaining() + kMaxMatch + 1;
  // The pieces that run past a match's end land beyond the limit.
  window_ = new (std::nothrow) uint8_t[windowSize + kCopySlack];
  litlen_ = new (std::nothrow) uint32_t[kLitlenEntries];
  dist_ = new (std::nothrow) uint32_t[kDistEntries];
  if (!window_ || !litlen_ || !dist_) return false;
  out_ = flushed_ = window_;
  outLimit_ = window_ + windowSize;
  static const uint8_t kNoInput[1] = {0};  // a real address: the loop's bound below it stays valid
  s_.in = inEnd_ = kNoInput;
  return true;
}

// The entry's next block of compressed bytes, read in place (the last one is used up).
bool INFLATER::FillInput() {
  if (inputDone_) return false;
  const uint8_t* block;
  size_t n = input_.Next(&block);
  if (n == 0) {
    sourceFailed_ = input_.Failed();
    inputDone_ = true;
    return false;
  }
  s_.in = block;
  inEnd_ = block + n;
  return true;
}

// Loads the bytes before a block's end one at a time, then continues in the next block; past
// the end of the data it adds zero bytes and counts them.
bool INFLATER::SlowRefill() {
  if (padded_ > s_.count || sourceFailed_) return false;  // the stream ran past its data
  while (s_.count < 56) {
    if (inEnd_ - s_.in >= 8) {
      s_.FastRefill();
      return true;
    }
    if (s_.in < inEnd_) {
      s_.bits |= (uint64_t)*s_.in++ << s_.count;
    } else if (FillInput()) {
      continue;
    } else if (sourceFailed_) {
      return false;
    } else {
      padded_ += 8;
    }
    s_.count += 8;
  }
  return true;
}

// Hands the decoded bytes on; with `slide`, keeps only the last 32 KiB as history.
bool INFLATER::Flush(bool slide) {
  if (out_ > flushed_ && !output_.Write(flushed_, (size_t)(out_ - flushed_))) return false;
  if (slide && out_ - window_ > (ptrdiff_t)kHistory) {
    memmove(window_, out_ - kHistory, kHistory);
    out_ = window_ + kHistory;
  }
  flushed_ = out_;
  return true;
}

int INFLATER::Stored() {
  // Down to a byte boundary; the length and its complement follow.
  Take(s_.count & 7);
  uint8_t header[4];
  for (uint8_t& b : header) {
    if (!Refill()) return ZIP_BADDATA;
    b = (uint8_t)Take(8);
  }
  if (padded_ > s_.count) return ZIP_BADDATA;
  unsigned length = header[0] | header[1] << 8;
  if ((unsigned)(header[2] | header[3] << 8) != (~length & 0xFFFFu)) return ZIP_BADDATA;
  // Whole bytes still in the bit buffer come first, then the input itself.
  while (length && s_.count >= 8 + padded_) {
    if (out_ == outLimit_ && !Room(1)) return ZIP_BADDATA;
    *out_++ = (uint8_t)Take(8);
    length--;
  }
  if (length && padded_) return ZIP_BADDATA;
  if (s_.count < 8) s_.bits = 0;  // the bytes above were read ahead; they come from the input now
  while (length) {
    if (s_.in == inEnd_ && !FillInput()) return ZIP_BADDATA;
    if (out_ == outLimit_ && !Room(1)) return ZIP_BADDATA;
    size_t n = length;
    if (n > (size_t)(inEnd_ - s_.in)) n = (size_t)(inEnd_ - s_.in);
    if (n > (size_t)(outLimit_ - out_)) n = (size_t)(outLimit_ - out_);
    memcpy(out_, s_.in, n);
    out_ += n;
    s_.in += n;
    length -= (unsigned)n;
  }
  return ZIP_OK;
}

bool INFLATER::ReadDynamicTables() {
  if (!Refill()) return false;
  unsigned nlit = Take(5) + 257, ndist = Take(5) + 1, nclen = Take(4) + 4;
  if (nlit > 286 || ndist > 30) return false;
  uint8_t lens[286 + 30] = {0};
  for (unsigned i = 0; i < nclen; i++) {
    if (!Refill()) return false;
    lens[kPrecodeOrder[i]] = (uint8_t)Take(3);
  }
  if (!BuildTable(PRECODE, lens, 19, kPrecodeBits, precode_, 1u << kPrecodeBits)) return false;
  memset(lens, 0, 19);
  // The bit buffer in a local, as in the decoding loop: the stores to `lens` would otherwise
  // send it through memory at every code.
  BITSTATE s = s_;
  for (unsigned i = 0; i < nlit + ndist;) {
    if (__builtin_expect(inEnd_ - s.in >= 8, 1)) {
      s.FastRefill();
    } else if (!SlowRefill(s)) {
      return false;
    }
    uint32_t e = precode_[s.bits & ((1u << kPrecodeBits) - 1)];
    if (e & kExceptional) return false;
    s.Take(e & 0xFF);
    unsigned sym = e >> 16;
    if (sym < 16) {
      lens[i++] = (uint8_t)sym;
      continue;
    }
    unsigned repeat;
    uint8_t value = 0;
    if (sym == 16) {
      if (i == 0) return false;
      value = lens[i - 1];
      repeat = 3 + s.Take(2);
    } else if (sym == 17) {
      repeat = 3 + s.Take(3);
    } else {
      repeat = 11 + s.Take(7);
    }
    if (i + repeat > nlit + ndist) return false;
    while (repeat--) lens[i++] = value;
  }
  s_ = s;
  if (lens[256] == 0) return false;  // a block without an end
  return BuildTable(LITLEN, lens, nlit, kLitlenBits, litlen_, kLitlenEntries) &&
         BuildTable(DIST, lens + nlit, ndist, kDistBits, dist_, kDistEntries);
}

// The decoding loop shifts by variable counts at every symbol; with BMI2 such a shift is one
// instruction without flags instead of three, so where the processor has it the same loop is
// compiled a second time for it (the compiler's code generation only, no intrinsics).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZIPDEFLATE_BMI2 1
#include <cpuid.h>

bool HasBmi2() {
  unsigned a, b, c, d;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_BMI2);
}

__attribute__((target("bmi2"))) int INFLATER::BlockBmi2(const uint32_t* litlen, const uint32_t* dist) {
  return BlockBody(litlen, dist);
}
#endif

int INFLATER::Block(const uint32_t* litlen, const uint32_t* dist) {
#if ZIPDEFLATE_BMI2
  static const bool bmi2 = HasBmi2();
  if (bmi2) return BlockBmi2(litlen, dist);
#endif
  return BlockBody(litlen, dist);
}

__attribute__((always_inline)) inline int INFLATER::BlockBody(const uint32_t* litlen, const uint32_t* dist) {
  const uint64_t litMask = (1u << kLitlenBits) - 1, distMask = (1u << kDistBits) - 1;
  BITSTATE s = s_;
  uint8_t* out = out_;
  uint8_t* const window = window_;
  // Past these, the output has no room for a match or the input no eight bytes to load.
  uint8_t* const outFull = outLimit_ - kMaxMatch;
  uintptr_t inFast = (uintptr_t)inEnd_ - 8;
  // Hands the local state back to the members, for the slow paths and on leaving.
  auto store = [&](int result) __attribute__((always_inline)) {
    s_ = s;
    out_ = out;
    return result;
  };
  // At least 56 bits in the buffer: enough for a length and a distance with their extra bits,
  // or for four literals.
  auto slowRefill = [&]() __attribute__((always_inline)) {
    out_ = out;  // what was decoded is handed on even when the input fails here
    bool more = SlowRefill(s);
    inFast = (uintptr_t)inEnd_ - 8;
    return more;
  };
  // The entry of the next code is looked up before the refill that precedes it, so that the
  // lookup's wait overlaps the refill and a match's copy. A fast refill leaves all 64 bits of
  // the buffer valid input, and the codes after it take at most 48 (a length and a distance,
  // or four literals, the first from a sub-table), so the lookup has its 11 bits when the last
  // refill was fast, which it was when the next one is: refills only move the input on.
  // After a slow refill the entry is looked up again.
  uint32_t e = 0;
  auto refillAfterLookup = [&]() __attribute__((always_inline)) {
    if (__builtin_expect((uintptr_t)s.in <= inFast, 1)) {
      s.FastRefill();
      return true;
    }
    if (!slowRefill()) return false;
    e = litlen[s.bits & litMask];
    return true;
  };
  if (!refillAfterLookup()) return ZIP_BADDATA;
  e = litlen[s.bits & litMask];
  for (;;) {
    // Room for the longest match (its copy stores up to kCopySlack bytes beyond it).
    if (__builtin_expect(out > outFull, 0)) {
      store(0);
      if (!Room(kMaxMatch)) return ZIP_BADDATA;
      out = out_;
    }
    if (e & kSubtable) {
      s.Take(kLitlenBits);
      e = litlen[(e >> 16) + (s.bits & ((1u << ((e >> 8) & 15)) - 1))];
    }
    uint64_t saved = s.bits;
    s.Take(e & 0xFF);
    if (e & kLiteral) {
      *out++ = (uint8_t)(e >> 16);
      // Up to three more from the same refill (root codes, at most 11 bits each): four codes
      // take at most 48 of its 56 bits.
      e = litlen[s.bits & litMask];
      if (e & kLiteral) {
        s.Take(e & 0xFF);
        *out++ = (uint8_t)(e >> 16);
        e = litlen[s.bits & litMask];
        if (e & kLiteral) {
          s.Take(e & 0xFF);
          *out++ = (uint8_t)(e >> 16);
          e = litlen[s.bits & litMask];
          if (e & kLiteral) {
            s.Take(e & 0xFF);
            *out++ = (uint8_t)(e >> 16);
            e = litlen[s.bits & litMask];
          }
        }
      }
      if (!refillAfterLookup()) return ZIP_BADDATA;
      continue;
    }
    if (e & kExceptional) return store((e & kEndOfBlock) ? ZIP_OK : ZIP_BADDATA);
    unsigned length = (e >> 16) + ExtraBits(saved, e);

    e = dist[s.bits & distMask];
    if (e & kSubtable) {
      s.Take(kDistBits);
      e = dist[(e >> 16) + (s.bits & ((1u << ((e >> 8) & 15)) - 1))];
    }
    if (e & kExceptional) return store(ZIP_BADDATA);
    saved = s.bits;
    s.Take(e & 0xFF);
    size_t distance = (e >> 16) + ExtraBits(saved, e);
    if (distance > (size_t)(out - window)) return store(ZIP_BADDATA);  // before the start of the data

    e = litlen[s.bits & litMask];
    if (__builtin_expect(!refillAfterLookup(), 0)) {
      // A stream that ends here still hands on this match, as one that ends elsewhere does.
      out = CopyMatch(out, distance, length);
      return store(ZIP_BADDATA);
    }
    out = CopyMatch(out, distance, length);
  }
}

int INFLATER::Run() {
  if (!Allocate()) return ZIP_NOMEMORY;
  int result = ZIP_OK;
  bool last = false;
  while (result == ZIP_OK && !last) {
    if (!Refill()) {
      result = ZIP_BADDATA;
      break;
    }
    last = Take(1) != 0;
    switch (Take(2)) {
      case 0:
        result = Stored();
        break;
      case 1:
        result = Block(Fixed().litlen, Fixed().dist);
        break;
      case 2:
        result = ReadDynamicTables() ? Block(litlen_, dist_) : ZIP_BADDATA;
        break;
      default:
        result = ZIP_BADDATA;
    }
  }
  // A stream that used bits past its data is truncated, whatever it decoded to; a source that
  // failed under the entry fails it even where the stream ended before the failure.
  if (result == ZIP_OK && (padded_ > s_.count || sourceFailed_ || input_.Failed())) result = ZIP_BADDATA;
  // What was decoded is handed on also after a failure; the entry fails all the same.
  bool written = Flush(false);
  if (output_.WriteFailed()) return ZIP_WRITEFAILED;
  if (result == ZIP_OK && !written) result = ZIP_BADDATA;
  return result;
}

}  // namespace

int ZipInflate(ZIPINPUT& input, ZIPOUTPUT& output) {
  INFLATER* inflater = new (std::nothrow) INFLATER(input, output);
  if (!inflater) return ZIP_NOMEMORY;
  int result = inflater->Run();
  delete inflater;
  return result;
}
