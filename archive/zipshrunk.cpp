// Method 1 (shrink): LZW with codes of 9 to 13 bits. Code 256 escapes a control code:
// 1 widens the codes by one bit, 2 frees every code that is no other code's prefix
// ("partial clear"). New codes take the lowest free slot, so freed codes are reused.
#include <cstring>
#include <new>

#include "archive/zipmethods.h"

namespace {

const int kCodes = 8192;
const int kMaxBits = 13;
const uint16_t kFree = 0xFFFF;
const int kEscape = 256;

struct SHRINKTABLE {
  uint16_t parent[kCodes];  // prefix code; kFree for an unused slot, 256 ends a literal's chain
  uint8_t value[kCodes];    // last byte of the code's string
  uint8_t stack[kCodes];    // one string, built backwards
  bool hasChild[kCodes];
};

void PartialClear(SHRINKTABLE& t) {
  memset(t.hasChild, 0, sizeof t.hasChild);
  for (int c = kEscape + 1; c < kCodes; c++)
    if (t.parent[c] != kFree && t.parent[c] > kEscape) t.hasChild[t.parent[c]] = true;
  for (int c = kEscape + 1; c < kCodes; c++)
    if (!t.hasChild[c]) t.parent[c] = kFree;
}

}  // namespace

int ZipUnshrink(ZIPINPUT& input, ZIPOUTPUT& output) {
  SHRINKTABLE* t = new (std::nothrow) SHRINKTABLE;
  if (!t) return ZIP_NOMEMORY;
  for (int c = 0; c < kEscape; c++) {
    t->parent[c] = kEscape;
    t->value[c] = (uint8_t)c;
  }
  for (int c = kEscape; c < kCodes; c++) t->parent[c] = kFree;

  ZIPBITS bits(input);
  int result = ZIP_OK;
  int codeSize = 9;
  int freeCode = kEscape;  // the slot the next string takes is searched from here + 1
  int oldCode = -1;
  uint8_t firstByte = 0;
  while (bits.Has(codeSize)) {
    int code = (int)bits.Get(codeSize);
    if (code == kEscape) {
      if (!bits.Has(codeSize)) break;
      int control = (int)bits.Get(codeSize);
      if (control == 1) {
        if (++codeSize > kMaxBits) {
          result = ZIP_BADDATA;
          break;
        }
      } else if (control == 2) {
        PartialClear(*t);
        freeCode = kEscape;
      } else {
        result = ZIP_BADDATA;
        break;
      }
      continue;
    }
    if (oldCode < 0) {
      // The first code is a literal.
      if (code > 255) {
        result = ZIP_BADDATA;
        break;
      }
      firstByte = (uint8_t)code;
      oldCode = code;
      if (!output.Put(firstByte)) {
        result = output.WriteFailed() ? ZIP_WRITEFAILED : ZIP_BADDATA;
        break;
      }
      continue;
    }
    // Build the string backwards; an unused code is the one being defined right now
    // (the old string followed by its own first byte).
    int top = kCodes;
    int walk = code;
    if (t->parent[code] == kFree) {
      t->stack[--top] = firstByte;
      walk = oldCode;
    }
    while (walk != kEscape) {
      if (top == 0 || t->parent[walk] == kFree) {
        result = ZIP_BADDATA;  // a loop or a reference to an unused code
        break;
      }
      t->stack[--top] = t->value[walk];
      walk = t->parent[walk];
    }
    if (result != ZIP_OK) break;
    firstByte = t->stack[top];
    if (!output.Write(t->stack + top, (size_t)(kCodes - top))) {
      result = output.WriteFailed() ? ZIP_WRITEFAILED : ZIP_BADDATA;
      break;
    }
    // The old string plus this string's first byte becomes the lowest free code.
    int slot = freeCode + 1;
    while (slot < kCodes && t->parent[slot] != kFree) slot++;
    freeCode = slot;
    if (slot < kCodes) {
      t->parent[slot] = (uint16_t)oldCode;
      t->value[slot] = firstByte;
    } else {
      freeCode = kCodes - 1;  // full: strings are only added again after a clear
    }
    oldCode = code;
  }
  if (result == ZIP_OK && bits.SourceFailed()) result = ZIP_BADDATA;
  delete t;
  return result;
}
