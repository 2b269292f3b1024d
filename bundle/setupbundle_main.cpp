// setupbundle: packs a distribution folder into one self-extracting setup.exe.
//   setupbundle <distribution folder> <bundle file>
// Prints what it packed (or what is wrong); exit code 0 written, 2 not written.
#include <cstdio>
#include <cstring>

#include "bundle/setupbundle.h"

int main(int argc, char** argv) {
  if (argc != 3 || strcmp(argv[1], "/?") == 0 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) {
    fprintf(stderr,
            "usage: setupbundle <distribution folder> <bundle file>\n"
            "Packs every file of the folder (it must hold setup.exe and setup.cfg) behind its setup.exe\n"
            "into one self-extracting program. Sign the bundle after packing.\n");
    return argc == 2 ? 0 : 2;
  }
  SETUPBUNDLE bundle(argv[1], argv[2]);
  bool ok = bundle.Run();
  fputs(bundle.Report().c_str(), ok ? stdout : stderr);
  return ok ? 0 : 2;
}
