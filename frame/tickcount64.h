// GetTickCount64 for the 32-bit build on Windows XP, which lacks it: the static thread library
// of the tool chain imports it, so the program supplies the import itself (tickcount64.cpp).
#pragma once

#include <cstdint>

// The 64-bit tick count after `last` for the 32-bit tick count `now`: one wrap of the 32-bit
// count (every 49.7 days) between the two readings carries into the high half.
uint64_t WidenTickCount(uint64_t last, uint32_t now);
