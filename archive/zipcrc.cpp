#include "archive/zipcrc.h"

#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#include <immintrin.h>
#define ZIPCRC_CLMUL 1
#endif

namespace {

// Sixteen tables: table k gives the CRC contribution of a byte followed by k zero bytes.
struct CRCTABLES {
  uint32_t t[16][256];
  CRCTABLES() {
    for (uint32_t n = 0; n < 256; n++) {
      uint32_t c = n;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; n++)
      for (int k = 1; k < 16; k++) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  }
};

const CRCTABLES& Tables() {
  static const CRCTABLES tables;
  return tables;
}

// A little-endian 32-bit word at any alignment.
inline uint32_t Word(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
#else
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

#if ZIPCRC_CLMUL
// Carry-less multiplication folding (Intel, "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ"): four 128-bit lanes fold 64 bytes per step, then one lane, then a Barrett
// reduction to 32 bits. `length` is at least 64 and a multiple of 16; `c` is not inverted.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc(uint32_t c, const uint8_t* p, size_t length) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x1 = _mm_xor_si128(_mm_loadu_si128((const __m128i*)p), _mm_cvtsi32_si128((int)c));
  __m128i x2 = _mm_loadu_si128((const __m128i*)(p + 16));
  __m128i x3 = _mm_loadu_si128((const __m128i*)(p + 32));
  __m128i x4 = _mm_loadu_si128((const __m128i*)(p + 48));
  p += 64;
  length -= 64;
  while (length >= 64) {
    x1 = Fold(x1, k1k2, _mm_loadu_si128((const __m128i*)p));
    x2 = Fold(x2, k1k2, _mm_loadu_si128((const __m128i*)(p + 16)));
    x3 = Fold(x3, k1k2, _mm_loadu_si128((const __m128i*)(p + 32)));
    x4 = Fold(x4, k1k2, _mm_loadu_si128((const __m128i*)(p + 48)));
    p += 64;
    length -= 64;
  }
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  while (length >= 16) {
    x1 = Fold(x1, k3k4, _mm_loadu_si128((const __m128i*)p));
    p += 16;
    length -= 16;
  }
  // 128 to 64 bits, then 64 to 32 (with the 32 zero bits the CRC appends), then Barrett.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
  return (uint32_t)_mm_extract_epi32(_mm_xor_si128(x1, t), 1);
}

bool HasClmul() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (c & bit_PCLMUL) && (c & bit_SSE4_1);
}
#endif

}  // namespace

uint32_t ZipCrc32(uint32_t crc, const void* data, size_t length) {
  const CRCTABLES& T = Tables();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = ~crc;
#if ZIPCRC_CLMUL
  static const bool clmul = HasClmul();
  if (clmul && length >= 64) {
    size_t n = length & ~(size_t)15;
    c = FoldCrc(c, p, n);
    p += n;
    length -= n;
  }
#endif
  // Sixteen bytes per step: the lookups of one step do not depend on each other.
  while (length >= 16) {
    uint32_t a = c ^ Word(p), b = Word(p + 4), d = Word(p + 8), e = Word(p + 12);
    c = T.t[15][a & 0xFF] ^ T.t[14][(a >> 8) & 0xFF] ^ T.t[13][(a >> 16) & 0xFF] ^ T.t[12][a >> 24] ^
        T.t[11][b & 0xFF] ^ T.t[10][(b >> 8) & 0xFF] ^ T.t[9][(b >> 16) & 0xFF] ^ T.t[8][b >> 24] ^
        T.t[7][d & 0xFF] ^ T.t[6][(d >> 8) & 0xFF] ^ T.t[5][(d >> 16) & 0xFF] ^ T.t[4][d >> 24] ^
        T.t[3][e & 0xFF] ^ T.t[2][(e >> 8) & 0xFF] ^ T.t[1][(e >> 16) & 0xFF] ^ T.t[0][e >> 24];
    p += 16;
    length -= 16;
  }
  while (length--) c = T.t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return ~c;
}
