// A planted library: when loaded it writes "<its own path>.loaded" and refuses to stay, so the
// program that loaded it goes on (a dynamic load fails) while the marker tells the test.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char marker[MAX_PATH + 16];
  DWORD n = GetModuleFileNameA(instance, marker, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    lstrcatA(marker, ".loaded");
    HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return FALSE;
}
