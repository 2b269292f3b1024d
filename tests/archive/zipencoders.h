// Test encoders for the legacy methods that no program here writes: shrink (1), reduce (2-5)
// and implode (6), made from the published format so the decoders have data to read.
#pragma once

#include <string>

// LZW with 9 to 13 bit codes; partial clears once the table is full.
std::string ShrinkEncode(const std::string& data);
// Follower sets over a DLE run-length stream; `factor` 1 to 4.
std::string ReduceEncode(const std::string& data, int factor);
// Shannon-Fano coded sliding dictionary; `flags` bit 1: 8 KiB dictionary, bit 2: three trees.
std::string ImplodeEncode(const std::string& data, unsigned flags);
