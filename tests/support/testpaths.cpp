#include "tests/support/testpaths.h"

#include <windows.h>

#include <cstdio>

std::string WinPath(std::string unixPath) {
  for (char& c : unixPath)
    if (c == '/') c = '\\';
  return "Z:" + unixPath;
}

std::string UnixPath(const std::string& name) {
  typedef char*(CDECL * TOUNIX)(LPCWSTR);
  TOUNIX toUnix = reinterpret_cast<TOUNIX>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char full[MAX_PATH + 1];
  WCHAR wide[MAX_PATH + 1];
  if (!toUnix || !GetFullPathNameA(name.c_str(), sizeof full, full, nullptr) ||
      !MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH + 1))
    return std::string();
  char* path = toUnix(wide);
  std::string out = path ? path : "";
  if (path) HeapFree(GetProcessHeap(), 0, path);
  return out;
}

bool RunHostShell(const std::string& command) {
  static int counter = 0;
  char done[MAX_PATH];
  snprintf(done, sizeof done, "hostshell.%lu.%d.done", GetCurrentProcessId(), ++counter);
  DeleteFileA(done);
  std::string doneUnix = UnixPath(done);
  if (doneUnix.empty()) return false;
  std::string line = "/bin/sh -c \"" + command + "; echo $? > '" + doneUnix + "'\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // Wine gives no handle to wait on for a Linux program: the shell leaves the marker.
  std::string result;
  for (int waited = 0; waited < 30000; waited += 50) {
    HANDLE f = CreateFileA(done, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      char text[16] = "";
      DWORD n = 0;
      ::ReadFile(f, text, sizeof text - 1, &n, nullptr);
      CloseHandle(f);
      result.assign(text, n);
      if (!result.empty() && result.back() == '\n') break;
    }
    Sleep(50);
  }
  DeleteFileA(done);
  return result == "0\n";
}

bool MakeHostLink(const std::string& target, const std::string& link) {
  std::string from = UnixPath(target), to = UnixPath(link);
  if (from.empty() || to.empty()) return false;
  return RunHostShell("rm -f '" + to + "' && ln -s '" + from + "' '" + to + "'");
}
