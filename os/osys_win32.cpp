// OSYS queries: Windows generation, special folders, user, computer and module names, current
// directory, error, date and time texts, the performance counter and language-library texts.
#include "os/osys.h"

#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

STRING OSYS::GetStringFromResource(int id, INT_PTR module) {
  HMODULE hmod = module == -1 ? gResourceModule : (HMODULE)module;
  char buf[256];
  int n = LoadStringA(hmod, (UINT)id, buf, sizeof buf);
  STRING result = n > 0 ? STRING(buf) : STRING("<STR-ERR>");
  LogitAt(12, "OSYS::GetStringFromResource %d returns %s\n", id, result.Safe());
  return result;
}

int OSYS::GetOSType() {
  OSVERSIONINFOA vi;
  ZeroMemory(&vi, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(&vi);
#pragma GCC diagnostic pop
  LogitAt(1, "OSYS::GetOSType %d.%d\n", (int)vi.dwMajorVersion, (int)vi.dwMinorVersion);
  if (vi.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  if (vi.dwMajorVersion < 5) return 1;
  if (vi.dwMajorVersion == 5) return vi.dwMinorVersion == 0 ? 2 : vi.dwMinorVersion == 1 ? 3 : 4;
  return 5;
}

STRING OSYS::GetSystemPath(int type) {
  static const char* const kShellFolders =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  HKEY root = HKEY_CURRENT_USER;
  const char* key = kShellFolders;
  const char* value = nullptr;
  switch (type) {
    case 0: value = "Programs"; break;
    case 1: value = "Startup"; break;
    case 2:
      root = HKEY_LOCAL_MACHINE;
      key = "Software\\Microsoft\\Windows\\CurrentVersion";
      value = "ProgramFilesDir";
      break;
    case 5: value = "AppData"; break;
    case 6: case 14: case 18: value = "Personal"; break;
    case 7: value = "My Pictures"; break;
    case 8: value = "Desktop"; break;
    case 9: value = "SendTo"; break;
    case 10: root = HKEY_LOCAL_MACHINE; value = "Common Programs"; break;
    case 11: root = HKEY_LOCAL_MACHINE; value = "Common Startup"; break;
    case 12:
      root = HKEY_LOCAL_MACHINE;
      value = GetOSType() == 0 ? "Common AppData" : "Common Documents";
      break;
    case 13: root = HKEY_LOCAL_MACHINE; value = "Common AppData"; break;
    default: ASSERT(FALSE); break;
  }
  LONG rc = ERROR_INVALID_PARAMETER;
  char data[1024];
  char expanded[1024];
  if (value) {
    HKEY hkey;
    rc = RegOpenKeyExA(root, key, 0, KEY_READ, &hkey);
    if (rc == ERROR_SUCCESS) {
      DWORD size = sizeof data - 1, kind = 0;
      rc = RegQueryValueExA(hkey, value, nullptr, &kind, (BYTE*)data, &size);
      RegCloseKey(hkey);
      if (rc == ERROR_SUCCESS && kind != REG_SZ && kind != REG_EXPAND_SZ) rc = ERROR_INVALID_DATA;
      if (rc == ERROR_SUCCESS) data[size] = 0;
      // An empty folder value would turn into "\", the root of the current drive.
      if (rc == ERROR_SUCCESS && !data[0]) rc = ERROR_FILE_NOT_FOUND;
    }
    if (rc == ERROR_SUCCESS) {
      DWORD n = ExpandEnvironmentStringsA(data, expanded, sizeof expanded - 1);
      if (n == 0) rc = (LONG)GetLastError();
      // A folder that does not fit the buffer fails rather than being cut.
      else if (n > sizeof expanded - 1) rc = ERROR_INSUFFICIENT_BUFFER;
    }
  }
  if (rc != ERROR_SUCCESS) {
    ASSERT_QUIET(rc==ERROR_SUCCESS, "GetSystemPath %d", type);
    return STRING();
  }
  STRING path(expanded);
  if (path.Buffer[path.StrLen - 1] != '\\') path.Append("\\");
  return path;
}

STRING OSYS::GetUserName() {
  char buf[257];
  DWORD size = sizeof buf;
  if (!::GetUserNameA(buf, &size)) {
    Logit("OSYS::GetUserName failed: %s\n", FormatError(OSYS_LASTERROR).Safe());
    return STRING();
  }
  return STRING(buf);
}

STRING OSYS::GetComputerName() {
  char buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof buf;
  if (!::GetComputerNameA(buf, &size)) return STRING("<N/A>");
  return STRING(buf);
}

STRING OSYS::GetCurrentDir() {
  char buf[MAX_PATH + 1];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf) return STRING();
  return STRING(buf);
}

bool OSYS::SetCurrentDir(const STRING& path) {
  return path.Buffer && SetCurrentDirectoryA(path.Buffer) != FALSE;
}

STRING OSYS::GetModuleName() {
  char buf[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return STRING();
  return STRING(buf);
}

STRING OSYS::FormatError(int number) {
  DWORD err = number == OSYS_LASTERROR ? GetLastError() : (DWORD)number;
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                               FORMAT_MESSAGE_ALLOCATE_BUFFER,
                           nullptr, err, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  STRING result;
  if (n == 0 || !text) {
    result = "<no error>";
  } else {
    result = STRING(text, n < 255 ? (int)n : 255, 0);
    result.Trim('R', "\r\n");
  }
  if (text) LocalFree(text);
  SetLastError(err);
  return result;
}

STRING OSYS::GetDateString() {
  char buf[80];
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, sizeof buf))
    return STRING("");
  return STRING(buf);
}

STRING OSYS::GetTimeString() {
  char fmt[80];
  if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, fmt, sizeof fmt))
    lstrcpyA(fmt, "HH:mm:ss");
  char buf[80];
  if (!GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, fmt, buf, sizeof buf)) return STRING("");
  return STRING(buf);
}

bool OSYS::GetPerfCounter(int64_t* counter, int64_t* frequency) {
  LARGE_INTEGER c, f;
  bool ok = true;
  if (counter) {
    ok = QueryPerformanceCounter(&c) != FALSE;
    *counter = ok ? c.QuadPart : 0;
  }
  if (frequency) {
    bool fok = QueryPerformanceFrequency(&f) != FALSE;
    *frequency = fok ? f.QuadPart : 0;
    ok = ok && fok;
  }
  return ok;
}

void OSYS::Sleep(int milliseconds) { ::Sleep(milliseconds < 0 ? INFINITE : (DWORD)milliseconds); }

bool OSYS::CloseHandle(HANDLE handle) { return ::CloseHandle(handle) != FALSE; }
