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

bool SYSTEMFOLDERS::IsLocalHost(const STRING& host) {
  if (host.IsEmpty()) return false;
  if (host == "localhost" || host == "." || host == "?" || host == "0--1.ipv6-literal.net") return true;
  // The whole loopback network answers for this machine.
  if (host.Length() > 4 && host.Left(4) == "127.") return true;
  char name[256];
  DWORD n = sizeof name;
  if (GetComputerNameA(name, &n) && host == name) return true;
  for (COMPUTER_NAME_FORMAT format : {ComputerNameDnsHostname, ComputerNameDnsFullyQualified}) {
    n = sizeof name;
    if (GetComputerNameExA(format, name, &n) && n > 0 && host == name) return true;
  }
  return false;
}

STRING SYSTEMFOLDERS::Resolved(const STRING& path) {
  STRING text(path);
  text.MakeNotNull();
  text.Replace("/", "\\");
  // "\\?\C:\..." and "\\.\C:\..." name the path after the prefix, "\\?\UNC\server\share" the share.
  if (text.Length() >= 4 && text.Left(2) == "\\\\" && (text.At(2) == '?' || text.At(2) == '.') &&
      text.At(3) == '\\') {
    text = text.Mid(4);
    if (text.Length() >= 4 && text.Left(4) == "UNC\\") text = "\\\\" || text.Mid(4);
  }
  // An administrative share of this machine ("\\localhost\C$\...") is its drive.
  if (text.Length() > 2 && text.Left(2) == "\\\\") {
    STRING host = text.Mid(2).Token(0, "\\", TOKEN_NOTNULL);
    STRING share = text.Mid(2).Token(1, "\\", TOKEN_NOTNULL);
    if (share.Length() == 2 && share.At(1) == '$' && IsLocalHost(host)) {
      char c = share.At(0);
      STRING tail = text.Mid(2 + host.Length() + 1 + 2);
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        text = share.Left(1) || ":" || (tail.IsEmpty() ? STRING("\\") : tail);
    }
  }
  // The full path, "." and ".." resolved as the file system will.
  char full[MAX_PATH];
  DWORD n = text.HasText() ? GetFullPathNameA(text.Text(), sizeof full, full, nullptr) : 0;
  if (n > 0 && n < sizeof full) text = full;
  // Windows drops the trailing dots and blanks of a name: "C:\Windows. " is "C:\Windows".
  STRING result("");
  for (int i = 0;; i++) {
    STRING component = text.Token(i, "\\");
    if (component.IsNull()) break;
    if (i > 0) result.Append("\\");
    bool onlyDots = component.HasText();
    for (int k = 0; k < component.Length(); k++)
      if (component.At(k) != '.' && component.At(k) != ' ') onlyDots = false;
    if (!onlyDots) component.Trim('R', ". ");
    result.Append(component);
  }
  return result;
}

STRING SYSTEMFOLDERS::Comparable(const STRING& path) {
  STRING text = Resolved(path);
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
  STRING comparable = Comparable(path);
  // A share of this machine other than a drive's cannot be compared with its folders.
  bool localShare = comparable.Length() > 2 && comparable.Left(2) == "\\\\" &&
                    IsLocalHost(comparable.Mid(2).Token(0, "\\", TOKEN_NOTNULL));
  bool own = !localShare && NAMERULES::IsProductFolder(comparable, Windows, Shell) &&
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
