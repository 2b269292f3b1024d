#include "tests/support/testfiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#ifdef _WIN32
#include <direct.h>
#endif

std::string ReadFile(const std::string& name, const std::string& whenMissing) {
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return whenMissing;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* f = fopen(name.c_str(), "wb");
  ASSERT_TRUE(f) << name;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void MakeDir(const std::string& path) {
#ifdef _WIN32
  _mkdir(path.c_str());
#else
  mkdir(path.c_str(), 0755);
#endif
}
