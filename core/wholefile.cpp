#include "core/wholefile.h"

#include <cstdio>

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  data->clear();
  uint8_t block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) data->insert(data->end(), block, block + n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}
