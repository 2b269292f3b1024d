// libFuzzer target for the wildcard match and the name mapping: input split at the first
// zero byte into a pattern and a name. A mapped path never climbs or starts at a root.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/zipmatch.h"
#include "archive/zipnames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t split = strnlen(text, size);
  std::string pattern(text, split);
  std::string name = split < size ? std::string(text + split + 1, size - split - 1) : std::string();
  name = name.substr(0, strnlen(name.c_str(), name.size()));
  ZipMatch(pattern.c_str(), name.c_str(), true);
  ZipMatch(pattern.c_str(), name.c_str(), false);
  ZIPPATH path;
  const char* reason;
  if (ZipMapName(name, (size & 1) != 0, &path, &reason)) {
    for (const std::string& c : path.components) {
      if (c.empty() || c == ".." || c == "." || c.find_first_of("/\\:") != std::string::npos) __builtin_trap();
    }
  }
  return 0;
}
