#include "setup/systemfolders.h"

#include <windows.h>
#include <shlobj.h>

#include <initializer_list>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "setup/namerules.h"

namespace {

void Add(STRINGARRAY& list, const STRING& folder) {
  if (folder.HasText()) list.Add(SYSTEMFOLDERS::Comparable(folder));
}

void AddEnvironment(STRINGARRAY& list, const char* name) {
  char value[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if (n > 0 && n < sizeof value) Add(list, STRING(value));
}

// A shell folder by its CSIDL; folders this system does not have are left out.
void AddShellFolder(STRINGARRAY& list, int csidl) {
  char path[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path)))
    Add(list, STRING(path));
}

}  // namespace

STRING SYSTEMFOLDERS::Comparable(const STRING& path) {
  STRING text(path);
  text.MakeNotNull();
  text.Replace("/", "\\");
  text.Trim('R', "\\");
  // The long form of the deepest part that exists, with the rest appended as written.
  STRING head(text), tail("");
  while (head.HasText()) {
    char longName[MAX_PATH];
    DWORD n = GetLongPathNameA(head.Text(), longName, sizeof longName);
    if (n > 0 && n < sizeof longName) {
      STRING result(longName);
      result.Trim('R', "\\");
      result.Append(tail);
      return result;
    }
    int cut = head.Length() - 1;
    while (cut >= 0 && head.At(cut) != '\\') cut--;
    if (cut <= 0) break;
    tail = head.Mid(cut) || tail;
    head = head.Left(cut);
  }
  return text;
}

SYSTEMFOLDERS::SYSTEMFOLDERS() {
  char buffer[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) Add(Windows, STRING(buffer));
  n = GetSystemDirectoryA(buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) Add(Windows, STRING(buffer));
  for (const char* name : {"SystemRoot", "windir"}) AddEnvironment(Windows, name);

  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles",
                           "CommonProgramFiles(x86)", "CommonProgramW6432", "USERPROFILE",
                           "ALLUSERSPROFILE", "PUBLIC", "ProgramData", "APPDATA", "LOCALAPPDATA",
                           "TEMP", "TMP"})
    AddEnvironment(Shell, name);
  static const int kShellFolders[] = {
      CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
      CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROFILE, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA,
      CSIDL_COMMON_APPDATA, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, CSIDL_DESKTOPDIRECTORY,
      CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, CSIDL_PROGRAMS,
      CSIDL_COMMON_PROGRAMS, CSIDL_STARTUP, CSIDL_COMMON_STARTUP, CSIDL_MYPICTURES, CSIDL_MYMUSIC,
      CSIDL_MYVIDEO, CSIDL_FAVORITES, CSIDL_SENDTO, CSIDL_TEMPLATES, CSIDL_COMMON_TEMPLATES,
      CSIDL_FONTS, CSIDL_RECENT, CSIDL_INTERNET_CACHE, CSIDL_COOKIES, CSIDL_HISTORY,
      CSIDL_ADMINTOOLS, CSIDL_COMMON_ADMINTOOLS};
  for (int csidl : kShellFolders) AddShellFolder(Shell, csidl);
  for (int type : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}) Add(Shell, OSYS::GetSystemPath(type));
  if (GetTempPathA(sizeof buffer, buffer) > 0) Add(Shell, STRING(buffer));

  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) AddShellFolder(Programs, csidl);
  for (int type : {0, 10}) Add(Programs, OSYS::GetSystemPath(type));
}

bool SYSTEMFOLDERS::IsProductFolder(const STRING& path) const {
  bool own = NAMERULES::IsProductFolder(Comparable(path), Windows, Shell) &&
             NAMERULES::IsAbsoluteFolder(path);
  if (!own) Logit("SYSTEMFOLDERS::IsProductFolder %s is not a product's own folder\n", path.Safe());
  return own;
}

bool SYSTEMFOLDERS::IsGroupFolder(const STRING& path) const {
  bool group = NAMERULES::IsAbsoluteFolder(path) &&
               NAMERULES::IsGroupFolder(Comparable(path), Programs);
  if (!group) Logit("SYSTEMFOLDERS::IsGroupFolder %s is not below a programs folder\n", path.Safe());
  return group;
}
