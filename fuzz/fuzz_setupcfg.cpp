// libFuzzer target for the checker and the table-file reader under it: the input is the
// setup.cfg of an otherwise empty folder (and its advertising file). The checker must finish
// with an exit code of 1 or 2 (setup.exe is never beside it here) and a report.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "check/setupcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool made = mkdir("fuzzfolder", 0755) == 0 || true;
  (void)made;
  for (const char* name : {"fuzzfolder/setup.cfg", "fuzzfolder/advert.cfg"}) {
    FILE* f = fopen(name, "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
  }
  SETUPCHECK check("fuzzfolder");
  check.Run();
  int code = check.ExitCode();
  if (code < 1 || code > 2 || check.Report().empty()) __builtin_trap();
  return 0;
}
