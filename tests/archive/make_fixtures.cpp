// Writes fixtures/legacy.zip: one entry per legacy method variant, made by the test encoders
// (its shrunk and imploded entries are checked against Debian's unzip by test_zip_native).
//   zip_make_fixtures <output file>
#include <cstdio>

#include "tests/archive/zipbuilder.h"
#include "tests/archive/zipencoders.h"
#include "tests/archive/ziptesthelpers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: zip_make_fixtures legacy.zip\n");
    return 2;
  }
  const std::string data = LegacyFixtureContent();
  struct {
    const char* name;
    int method;
    unsigned flags;
  } variants[] = {{"shrunk.txt", 1, 0},   {"reduced1.txt", 2, 0}, {"reduced2.txt", 3, 0},
                  {"reduced3.txt", 4, 0}, {"reduced4.txt", 5, 0}, {"imploded4k2.txt", 6, 0},
                  {"imploded8k2.txt", 6, 2}, {"imploded4k3.txt", 6, 4}, {"imploded8k3.txt", 6, 6}};
  ZIPBUILDER b;
  for (const auto& v : variants) {
    ZIPBUILDENTRY& e = b.Add(v.name, data, v.method);
    e.flags = (uint16_t)v.flags;
    e.versionNeeded = 10;
    e.haveCompressed = true;
    e.compressed = v.method == 1 ? ShrinkEncode(data)
                   : v.method < 6 ? ReduceEncode(data, v.method - 1)
                                  : ImplodeEncode(data, v.flags);
  }
  return b.Save(argv[1]) ? 0 : 1;
}
