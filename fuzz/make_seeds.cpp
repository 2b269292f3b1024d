// Writes the seed corpora of the fuzz targets into <dir>/<target>/: small valid archives of
// every method and shape, encoder outputs per method, and names with patterns.
//   fuzz_make_seeds <dir>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/archive/zipbuilder.h"
#include "tests/archive/zipencoders.h"
#include "tests/archive/ziptesthelpers.h"

namespace {

std::string gRoot;
int gCount = 0;

void Seed(const std::string& target, const std::string& bytes) {
  std::string dir = gRoot + "/" + target;
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/seed" + std::to_string(++gCount);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// The method targets read the stated size (a multiple of 256) and flags from two bytes.
void MethodSeed(const std::string& target, const std::string& content, unsigned flags,
                const std::string& packed) {
  size_t units = content.size() / 256;
  std::string header;
  header += (char)(units & 0xFF);
  header += (char)(((units >> 8) & 0x0F) | (flags << 4));
  Seed(target, header + packed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fuzz_make_seeds <dir>\n");
    return 2;
  }
  gRoot = argv[1];
  mkdir(gRoot.c_str(), 0755);
  const std::string contents[] = {SampleText(2048, 1), RandomBytes(512, 2), std::string(1024, 'A'),
                                  std::string(768, (char)144) + SampleText(256, 3)};
  for (const std::string& c : contents) {
    MethodSeed("fuzz_stored", c, 0, c);
    MethodSeed("fuzz_inflate", c, 0, DeflateRaw(c));
    for (int level : {0, 1, 9}) Seed("fuzz_inflate_zlib", DeflateRaw(c, level));
    MethodSeed("fuzz_unshrink", c, 0, ShrinkEncode(c));
    MethodSeed("fuzz_unreduce", c, 0, ReduceEncode(c, 4));
    for (unsigned f : {0u, 2u, 4u, 6u}) MethodSeed("fuzz_explode", c, f, ImplodeEncode(c, f));
  }

  ZIPBUILDER b;
  b.Add("dir/", "", 0);
  b.Add("dir/text.txt", contents[0], 8);
  b.Add("Stored.TXT", "stored", 0).host = 0;
  b.Add("data[1].txt", "x", 0);
  Seed("fuzz_archive", b.Build());
  b.prefix = "MZ stub";
  b.comment = "comment";
  Seed("fuzz_archive", b.Build());
  struct {
    int method;
    unsigned flags;
  } methods[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 2}, {6, 4}, {6, 6}};
  for (const auto& m : methods) {
    ZIPBUILDER one;
    ZIPBUILDENTRY& e = one.Add("m.bin", contents[0], m.method);
    e.flags = (uint16_t)m.flags;
    e.haveCompressed = true;
    e.compressed = m.method == 1 ? ShrinkEncode(e.data)
                   : m.method < 6 ? ReduceEncode(e.data, m.method - 1)
                                  : ImplodeEncode(e.data, m.flags);
    Seed("fuzz_archive", one.Build());
  }
  ZIPBUILDER descriptor;
  descriptor.Add("dd.txt", contents[2], 8).flags = 8;
  Seed("fuzz_archive", descriptor.Build());
  Seed("fuzz_archive", ZIPBUILDER().Build());

  const char* names[] = {"*.txt\0dir/file.txt", "data[1].txt\0data1.txt", "[!a-c]?\\*\0d/*",
                         "\0../evil", "\0C:\\x", "\0a/.. /b", "\0docs/read me.txt;1", "\0nul.txt"};
  for (const char* n : names) {
    size_t len = strlen(n) + 1 + strlen(n + strlen(n) + 1);
    Seed("fuzz_names", std::string(n, len));
  }
  printf("%d seeds in %s\n", gCount, gRoot.c_str());
  return 0;
}
