// The length and distance symbols of deflate streams: each one's base value and extra bits,
// for the decoder and for the tests that write streams bit by bit.
#pragma once

#include <cstdint>

// Literal/length symbols 257 to 285.
extern const uint16_t kDeflateLengthBase[29];
extern const uint8_t kDeflateLengthExtra[29];
// Distance symbols 0 to 29.
extern const uint16_t kDeflateDistBase[30];
extern const uint8_t kDeflateDistExtra[30];
