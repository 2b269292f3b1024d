// setupcheck: checks a distribution folder before it ships.
//   setupcheck [folder]   (default: the current directory)
// Prints one line per finding and a summary; exit code 0 clean, 1 warnings only, 2 errors.
#include <cstdio>
#include <cstring>

#include "check/setupcheck.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (strcmp(argv[1], "/?") == 0 || strcmp(argv[1], "-h") == 0 ||
                                 strcmp(argv[1], "--help") == 0))) {
    fprintf(stderr, "usage: setupcheck [distribution folder]\n");
    return argc > 2 ? 2 : 0;
  }
  SETUPCHECK check(argc == 2 ? argv[1] : ".");
  check.Run();
  fputs(check.Report().c_str(), stdout);
  return check.ExitCode();
}
