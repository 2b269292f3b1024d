// Methods 2 to 5 (reduce with factor 1 to 4). Two stages: follower sets code each byte by
// its predecessor, and the decoded bytes form a run-length stream in which 144 (DLE)
// introduces a copy of 3 or more bytes from up to 4 KiB back (DLE 0 is a literal 144).
#include <cstring>
#include <new>

#include "archive/zipmethods.h"

namespace {

const uint8_t kDle = 144;
const unsigned kWindow = 4096;  // the largest distance of factor 4

struct REDUCETABLE {
  uint8_t followers[256][64];
  uint8_t count[256];
  uint8_t window[kWindow];
};

// Bits that index a follower set of `n` entries (one bit even for a single entry).
int IndexBits(int n) {
  int b = 1;
  while ((1 << b) < n) b++;
  return b;
}

}  // namespace

int ZipUnreduce(ZIPINPUT& input, ZIPOUTPUT& output, int factor) {
  if (factor < 1 || factor > 4) return ZIP_UNSUPPORTED;
  REDUCETABLE* t = new (std::nothrow) REDUCETABLE;
  if (!t) return ZIP_NOMEMORY;
  memset(t->window, 0, sizeof t->window);  // bytes before the start are zeros
  ZIPBITS bits(input);
  int result = ZIP_OK;
  for (int c = 255; c >= 0; c--) {
    int n = (int)bits.Get(6);
    t->count[c] = (uint8_t)n;
    for (int i = 0; i < n; i++) t->followers[c][i] = (uint8_t)bits.Get(8);
  }

  const unsigned lengthMask = 0xFFu >> factor;
  unsigned pos = 0;  // window position of the next output byte
  uint8_t last = 0;
  int state = 0;
  unsigned length = 0, high = 0;
  while (result == ZIP_OK && output.Remaining() > 0) {
    // A little slack beyond the data: the last byte's bits may be followed by nothing.
    if (bits.Overrun() > 64 || bits.SourceFailed()) {
      result = ZIP_BADDATA;
      break;
    }
    uint8_t c;
    int n = t->count[last];
    if (n == 0 || bits.Get(1)) {
      c = (uint8_t)bits.Get(8);
    } else {
      unsigned i = bits.Get(IndexBits(n));
      if (i >= (unsigned)n) {
        result = ZIP_BADDATA;
        break;
      }
      c = t->followers[last][i];
    }
    last = c;
    unsigned emitCount = 0;
    unsigned distance = 0;
    switch (state) {
      case 0:
        if (c != kDle) {
          t->window[pos++ & (kWindow - 1)] = c;
          if (!output.Put(c)) result = ZIP_WRITEFAILED;
        } else {
          state = 1;
        }
        break;
      case 1:
        if (c == 0) {
          t->window[pos++ & (kWindow - 1)] = kDle;
          if (!output.Put(kDle)) result = ZIP_WRITEFAILED;
          state = 0;
        } else {
          high = c;
          length = c & lengthMask;
          state = length == lengthMask ? 2 : 3;
        }
        break;
      case 2:
        length += c;
        state = 3;
        break;
      case 3:
        distance = ((high >> (8 - factor)) << 8) + c + 1;
        emitCount = length + 3;
        state = 0;
        break;
    }
    while (emitCount && result == ZIP_OK && output.Remaining() > 0) {
      uint8_t b = t->window[(pos - distance) & (kWindow - 1)];
      t->window[pos++ & (kWindow - 1)] = b;
      if (!output.Put(b)) result = ZIP_WRITEFAILED;
      emitCount--;
    }
  }
  if (result == ZIP_WRITEFAILED && !output.WriteFailed()) result = ZIP_BADDATA;
  delete t;
  return result;
}
