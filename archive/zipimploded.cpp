// Method 6 (implode): a sliding dictionary of 4 or 8 KiB whose literals, lengths and distances
// are Shannon-Fano coded. The trees come first as run-length coded bit lengths; their codes
// arrive bit-inverted, which makes them the canonical prefix codes of those lengths.
#include <cstring>
#include <new>

#include "archive/zipmethods.h"

namespace {

const int kMaxBits = 16;

// A decoding table in canonical order: symbols sorted by code length, counts per length.
struct SFTREE {
  uint16_t count[kMaxBits + 1];
  uint16_t symbol[256];
};

struct EXPLODESTATE {
  SFTREE literal, length, distance;
  uint8_t window[8192];
};

// Reads one tree of `n` symbols: a byte with the number of following bytes minus one, then per
// byte the bit length minus one (low nibble) and how many symbols in a row have it, minus one.
bool ReadTree(ZIPBITS& bits, SFTREE& tree, int n) {
  uint8_t lengths[256];
  int count = (int)bits.Get(8) + 1;
  int k = 0;
  for (int i = 0; i < count; i++) {
    unsigned b = bits.Get(8);
    int len = (int)(b & 15) + 1;
    int run = (int)(b >> 4) + 1;
    if (k + run > n) return false;
    while (run--) lengths[k++] = (uint8_t)len;
  }
  if (k != n) return false;
  memset(tree.count, 0, sizeof tree.count);
  for (int i = 0; i < n; i++) tree.count[lengths[i]]++;
  // Over-subscribed lengths cannot be a prefix code.
  int left = 1;
  for (int len = 1; len <= kMaxBits; len++) {
    left <<= 1;
    left -= tree.count[len];
    if (left < 0) return false;
  }
  uint16_t offsets[kMaxBits + 2];
  offsets[1] = 0;
  for (int len = 1; len <= kMaxBits; len++) offsets[len + 1] = (uint16_t)(offsets[len] + tree.count[len]);
  for (int i = 0; i < n; i++) tree.symbol[offsets[lengths[i]]++] = (uint16_t)i;
  return true;
}

// One symbol, reading inverted code bits from the most significant end of the code.
int Decode(ZIPBITS& bits, const SFTREE& tree) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxBits; len++) {
    code |= (int)(bits.Get(1) ^ 1);
    int count = tree.count[len];
    if (code - first < count) return tree.symbol[index + (code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;  // an incomplete tree without this code
}

}  // namespace

int ZipExplode(ZIPINPUT& input, ZIPOUTPUT& output, unsigned flags) {
  EXPLODESTATE* s = new (std::nothrow) EXPLODESTATE;
  if (!s) return ZIP_NOMEMORY;
  memset(s->window, 0, sizeof s->window);  // bytes before the start are zeros
  const bool threeTrees = (flags & 4) != 0;
  const int lowBits = (flags & 2) ? 7 : 6;
  const unsigned minMatch = threeTrees ? 3 : 2;
  const unsigned mask = sizeof s->window - 1;
  ZIPBITS bits(input);
  int result = ZIP_OK;
  if ((threeTrees && !ReadTree(bits, s->literal, 256)) || !ReadTree(bits, s->length, 64) ||
      !ReadTree(bits, s->distance, 64))
    result = ZIP_BADDATA;

  unsigned pos = 0;
  while (result == ZIP_OK && output.Remaining() > 0) {
    if (bits.Overrun() > 64 || bits.SourceFailed()) {
      result = ZIP_BADDATA;
      break;
    }
    if (bits.Get(1)) {
      int c = threeTrees ? Decode(bits, s->literal) : (int)bits.Get(8);
      if (c < 0) {
        result = ZIP_BADDATA;
        break;
      }
      s->window[pos++ & mask] = (uint8_t)c;
      if (!output.Put((uint8_t)c)) result = ZIP_WRITEFAILED;
      continue;
    }
    unsigned low = bits.Get(lowBits);
    int high = Decode(bits, s->distance);
    int len = high < 0 ? -1 : Decode(bits, s->length);
    if (len < 0) {
      result = ZIP_BADDATA;
      break;
    }
    unsigned distance = (((unsigned)high << lowBits) | low) + 1;
    unsigned length = (unsigned)len + minMatch;
    if (len == 63) length += bits.Get(8);
    while (length-- && output.Remaining() > 0) {
      uint8_t b = s->window[(pos - distance) & mask];
      s->window[pos++ & mask] = b;
      if (!output.Put(b)) {
        result = ZIP_WRITEFAILED;
        break;
      }
    }
  }
  if (result == ZIP_WRITEFAILED && !output.WriteFailed()) result = ZIP_BADDATA;
  delete s;
  return result;
}
