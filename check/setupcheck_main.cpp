// setupcheck: checks a distribution folder before it ships, and writes its manifest.
//   setupcheck [folder]                          check (default: the current directory)
//   setupcheck /MANIFEST [folder] [/KEY:file]    check, then write setup.sig (signed with the key)
//   setupcheck /MAKEKEY private-file public-file a new key pair for signing
// A check prints one line per finding and a summary; exit code 0 clean, 1 warnings only, 2
// errors. The two modes exit with 0 when done and 2 when refused.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "check/setupcheck.h"
#ifdef _WIN32
#include "check/manifestwriter.h"
#endif

namespace {

const char kUsage[] =
    "usage: setupcheck [distribution folder]\n"
    "       setupcheck /MANIFEST [distribution folder] [/KEY:private key file]\n"
    "       setupcheck /MAKEKEY private-key-file public-key-file\n";

// Switches in any letter case, with "/" or "-", as setup.exe takes them.
bool Is(const char* arg, const char* name) {
  if (arg[0] != '/' && arg[0] != '-') return false;
  for (arg++; *arg && *name; arg++, name++)
    if (toupper((unsigned char)*arg) != *name) return false;
  return *arg == *name;
}

int Modes(int argc, char** argv) {
#ifdef _WIN32
  if (Is(argv[1], "MAKEKEY")) {
    if (argc != 4) return fputs(kUsage, stderr), 2;
    return MakeKeyFiles(argv[2], argv[3]);
  }
  std::string folder = ".", key;
  bool named = false;
  for (int i = 2; i < argc; i++) {
    std::string arg = argv[i];
    if (arg.size() > 5 && arg[4] == ':' && Is(arg.substr(0, 4).c_str(), "KEY")) key = arg.substr(5);
    else if (!named) folder = argv[i], named = true;
    else return fputs(kUsage, stderr), 2;
  }
  return WriteManifest(folder, key);
#else
  (void)argc;
  fprintf(stderr, "setupcheck: %s needs setupcheck.exe on Windows (the system's CryptoAPI)\n", argv[1]);
  return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (Is(argv[1], "MANIFEST") || Is(argv[1], "MAKEKEY"))) return Modes(argc, argv);
  if (argc > 2 || (argc == 2 && (strcmp(argv[1], "/?") == 0 || strcmp(argv[1], "-h") == 0 ||
                                 strcmp(argv[1], "--help") == 0))) {
    fputs(kUsage, stderr);
    return argc > 2 ? 2 : 0;
  }
  SETUPCHECK check(argc == 2 ? argv[1] : ".");
  check.Run();
  fputs(check.Report().c_str(), stdout);
  return check.ExitCode();
}
