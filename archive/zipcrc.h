// CRC-32 of the ZIP format (polynomial 0xEDB88320, reflected, inverted before and after),
// computed sixteen bytes at a time so that checking never limits extraction speed.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues `crc` (0 for a new computation) over `length` bytes.
uint32_t ZipCrc32(uint32_t crc, const void* data, size_t length);
