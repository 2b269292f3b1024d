// A stand-in for a product's hook library "SETUPHOOK": it appends every call it receives to a
// record file, so that tests can check which hook calls happened in which order.
//   SETUPHOOK_LOG     the record file (default "setuphook.log" in the current directory)
//   SETUPHOOK_RESULT  what "SetupHook" answers (default 1)
//   SETUPHOOK_PAGES   when set, reason 0 inserts two pages (steps 21 and 22) into the table
//   SETUPHOOK_KEY     when set, reason 1 records "Config <key>=<value>" of that configuration key,
//                     read from the table the call hands over, as a product's hook reads its keys
// Built in variants that lack "NewSetupHook" (HOOKLIB_NO_NEW) or "SetupHook" (HOOKLIB_NO_AUX).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "core/hash.h"
#include "hooks/setuphook.h"
#include "hooks/steptable.h"
#include "tests/tools/setuppages/setuppages.h"

namespace {

void Record(const char* line) {
  char name[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("SETUPHOOK_LOG", name, sizeof name);
  if (n == 0 || n >= sizeof name) lstrcpyA(name, "setuphook.log");
  HANDLE f = CreateFileA(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(f, line, lstrlenA(line), &written, nullptr);
  CloseHandle(f);
}

#ifndef HOOKLIB_NO_NEW
// The inserted pages only report that they ran and go on; their templates are the test's.
int PageA(SETUPDIALOGBOX*, DATADIALOG*) {
  Record("Page A\r\n");
  return STEPNEXT;
}

int PageB(SETUPDIALOGBOX*, DATADIALOG*) {
  Record("Page B\r\n");
  return STEPNEXT;
}

void InsertPages(STEP* steps) {
  if (!steps || GetEnvironmentVariableA("SETUPHOOK_PAGES", nullptr, 0) == 0) return;
  STEP a = {HOOKSTEP_A, 0, 0, PAGE_HOOKA, nullptr, PageA, 0};
  STEP b = {HOOKSTEP_B, 0, 0, PAGE_HOOKB, nullptr, PageB, 0};
  SETUP::InsertSteps(steps, a, b, "hooklib", __LINE__, __LINE__);
}
#endif

}  // namespace

// Exported undecorated on both architectures (the 32-bit build links with --kill-at), and
// checked against the program's own pointer types.
#ifndef HOOKLIB_NO_AUX
extern "C" __declspec(dllexport) int WINAPI SetupHook(int code, const char* text) {
  char line[1200];
  snprintf(line, sizeof line, "SetupHook %d %.1024s\r\n", code, text ? text : "<NULL>");
  Record(line);
  char result[32];
  DWORD n = GetEnvironmentVariableA("SETUPHOOK_RESULT", result, sizeof result);
  return n > 0 && n < sizeof result ? atoi(result) : 1;
}
static_assert(std::is_same<decltype(&SetupHook), SETUPHOOKPROC>::value, "shape of SetupHook");
#endif

#ifndef HOOKLIB_NO_NEW
extern "C" __declspec(dllexport) int WINAPI NewSetupHook(int reason, int value, INT_PTR p3,
                                                         INT_PTR p4, INT_PTR p5, INT_PTR p6) {
  char line[1200];
  // Reasons 3, 10 and 14 pass a NUL-terminated text as the last argument.
  bool text = reason == 3 || reason == 10 || reason == 14;
  if (reason == HOOKSTEPENTER || reason == HOOKSTEPLEAVE)
    // The step id and the user data or the step's raw result, which do not vary between runs.
    snprintf(line, sizeof line, "NewSetupHook %d %d %lld\r\n", reason, value, (long long)p6);
  else if (text && p6)
    snprintf(line, sizeof line, "NewSetupHook %d %d %.1024s\r\n", reason, value,
             reinterpret_cast<const char*>(p6));
  else
    snprintf(line, sizeof line, "NewSetupHook %d %d %08llx %08llx %08llx %08llx\r\n", reason,
             value, (unsigned long long)p3, (unsigned long long)p4, (unsigned long long)p5,
             (unsigned long long)p6);
  Record(line);
  if (reason == HOOKSTEPS) InsertPages(reinterpret_cast<STEP*>(p6));
  char key[64];
  DWORD n = GetEnvironmentVariableA("SETUPHOOK_KEY", key, sizeof key);
  if (reason == HOOKINIT && p6 && n > 0 && n < sizeof key) {
    const STRING& value = reinterpret_cast<HASH*>(p6)->Get(key);
    snprintf(line, sizeof line, "Config %s=%.1000s\r\n", key, value.IsNull() ? "<NULL>" : value.Text());
    Record(line);
  }
  return 1;
}
static_assert(std::is_same<decltype(&NewSetupHook), NEWSETUPHOOKPROC>::value,
              "shape of NewSetupHook");
#endif
