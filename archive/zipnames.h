// From an entry's name to the path it is extracted to: the character mapping for Windows
// file systems, and the refusal of every name that would reach outside the destination.
#pragma once

#include <string>
#include <vector>

struct ZIPPATH {
  std::vector<std::string> components;  // below the destination; empty for the destination itself
  bool directory = false;               // the name ends with "/": only directories are made
};

// Maps `name` ("/" or "\" as separators). `fat` turns spaces into "_" (FAT volumes).
// False, with the reason, for a name that is absolute, has a drive letter, climbs with "..",
// names a device, or maps to nothing.
bool ZipMapName(const std::string& name, bool fat, ZIPPATH* path, const char** reason);
