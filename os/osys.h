// OSYS: stateless operating-system functions of the library: Windows generation, special
// folders, user and time texts, error texts, programs and threads, and language-library texts.
#pragma once

#include "core/strings.h"

// The value that error-text functions take to mean the calling thread's last error.
#define OSYS_LASTERROR (-4711)

class OSYS {
 public:
  // Text `id` of `module`; -1 means the language library (gResourceModule). "<STR-ERR>" if absent.
  static STRING GetStringFromResource(int id, long long module = -1);
  static int GetOSType();
  static STRING GetModuleName();
  // A special folder by type number, with a trailing backslash; null on failure.
  static STRING GetSystemPath(int type);
  static STRING FormatError(int number);
  static STRING GetTimeString();
  static STRING GetCurrentDir();
  static bool SetCurrentDir(const STRING& path);
};
