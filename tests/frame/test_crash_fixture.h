// Helpers of the crash report tests: the child program, the desktop's dump files and their
// contents, and the log a child writes.
#pragma once

#include <windows.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/strings.h"
#include "os/osys.h"
#include "tests/support/testfiles.h"
#include "tests/tools/pilot/pilot_client.h"

// Exit code of a process that a handled access violation ended.
const DWORD kAccessViolation = 0xC0000005;

inline std::string CrashHere(const char* name) {
  char cwd[MAX_PATH + 1];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  return std::string(cwd) + "\\" + name;
}

// The desktop folder, with a trailing backslash, where dumps are written.
inline std::string Desktop() { return OSYS::GetSystemPath(8).Safe(); }

// The user part of dump names.
inline std::string DumpUser() {
  STRING user = OSYS::GetUserName();
  user.Replace(" ", "_");
  return user.Safe();
}

// The dump files on the desktop that a program of the application name `base` left.
inline std::vector<std::string> Dumps(const std::string& base) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((Desktop() + "OxLan.CrashInfo." + base + ".*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  return names;
}

inline void RemoveDumps(const std::string& base) {
  for (const std::string& name : Dumps(base)) DeleteFileA((Desktop() + name).c_str());
}

// Decompresses a gzip file completely; its first four bytes, or "" when it is not valid gzip.
inline std::string GunzipHead(const std::string& path, long long* size) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return "";
  std::string head;
  std::vector<char> block(1 << 16);
  long long total = 0;
  int n;
  while ((n = gzread(f, block.data(), (unsigned)block.size())) > 0) {
    if (head.size() < 4) head.append(block.data(), n < 4 ? n : 4);
    total += n;
  }
  int errnum = Z_OK;
  gzerror(f, &errnum);
  bool ok = n == 0 && errnum == Z_OK && gzclose(f) == Z_OK;
  if (size) *size = total;
  return ok ? head.substr(0, 4) : "";
}

// The command line of the test child with `args`.
inline std::string CrashChild(const std::string& args, const char* program = nullptr) {
  return "\"" + (program ? std::string(program) : PilotProgramPath("toolkit_child.exe")) + "\" " + args;
}
