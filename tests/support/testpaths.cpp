#include "tests/support/testpaths.h"

#include <windows.h>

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
