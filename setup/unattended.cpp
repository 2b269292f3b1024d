#include "setup/unattended.h"

#include <windows.h>
#include <initializer_list>

#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osysfile.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "\\server\share" followed by nothing or a separator.
bool IsServerPath(const char* p, int n) {
  if (n < 5 || !IsSeparator(p[0]) || !IsSeparator(p[1]) || IsSeparator(p[2])) return false;
  int i = 2;
  while (i < n && !IsSeparator(p[i])) i++;
  if (i >= n - 1) return false;  // no share name
  return !IsSeparator(p[i + 1]);
}

}  // namespace

int UNATTENDED::SilentLevel() {
  // /S, /Q and /QUIET are what deployment tools' templates pass for "no window at all".
  for (const char* name : {"VERYSILENT", "S", "Q", "QUIET"})
    if (TestArg(name)) return 2;
  return TestArg("SILENT") ? 1 : 0;
}

STRING UNATTENDED::InstallDirArgument() {
  if (!TestArgValue("DIR", 0)) return STRING();
  STRING dir = GetArgValue("DIR", 0);
  // "-DIR" as the last argument has no folder behind it.
  if (dir.IsNull()) dir = "";
  dir.Trim('B', " \"");
  // "C:\Program Files\X\" is the folder X; a drive's root keeps its backslash.
  while (dir.StrLen > 3 && (dir.Buffer[dir.StrLen - 1] == '\\' || dir.Buffer[dir.StrLen - 1] == '/'))
    dir.Truncate(dir.StrLen - 1);
  return dir;
}

const char* UNATTENDED::InstallDirProblem(const STRING& dir) {
  if (dir.IsEmpty()) return "no folder given";
  const char* p = dir.Buffer;
  int n = dir.StrLen;
  if (n > kMaxInstallDir) return "the folder is too long";
  bool drive = n >= 3 && IsLetter(p[0]) && p[1] == ':' && IsSeparator(p[2]);
  if (!drive && !IsServerPath(p, n)) return "not a full path with a drive or a server";
  for (int i = 0; i < n; i++) {
    unsigned char c = (unsigned char)p[i];
    if (c < 32 || strchr("<>\"|?*", c) || (c == ':' && i != 1))
      return "a character that a folder name cannot hold";
  }
  return nullptr;
}

bool UNATTENDED::InstallDirUsable(const STRING& dir) {
  const char* problem = InstallDirProblem(dir);
  // Each folder of the path, from its root on, until the first that does not exist yet: those
  // present must be folders, or the rest could not be made below them.
  for (int i = 3; !problem && i <= dir.StrLen; i++) {
    if (i < dir.StrLen && !IsSeparator(dir.Buffer[i])) continue;
    FILENAME part;
    part = dir.Left(i);
    unsigned attributes = part.GetAttributes();
    if (attributes == INVALID_FILE_ATTRIBUTES) break;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) problem = "a file is in the way";
  }
  if (!problem && dir.Buffer[1] == ':') {
    FILENAME root;
    root = dir.Left(3);
    if (!root.IsDirectory()) problem = "the drive does not exist";
  }
  if (problem) Logit("SETUP install directory %s refused: %s\n", dir.Safe(), problem);
  return problem == nullptr;
}
