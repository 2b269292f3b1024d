// Whole files read through the C library alone, for the maker's tools, which build for Linux
// as well as for Windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the file `path` into `data`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data);
