/* A product's hook library "SETUPHOOK" as another maker would write it: plain C, none of the
   program's headers, the six arguments declared as 32-bit integers of the standard calling
   convention. It records what arrives in every slot, so that a test can see the interface from
   the library's side:
     "N <reason> <value> <p3> <p4> <p5> <p6>"   each slot as a window class ("w:<class>"), a
                                               text ("t:<text>") or a number in hex
     "A <code> <text>"                          the auxiliary hook
   SETUPHOOK_LOG names the record file; SETUPHOOK_RESULT is what "SetupHook" answers (default 1).
   "NewSetupHook" answers 0 everywhere: the program must not act on it. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void Record(const char* line) {
  char name[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("SETUPHOOK_LOG", name, sizeof name);
  HANDLE f;
  DWORD written;
  if (n == 0 || n >= sizeof name) lstrcpyA(name, "setuphook.log");
  f = CreateFileA(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, NULL);
  if (f == INVALID_HANDLE_VALUE) return;
  WriteFile(f, line, lstrlenA(line), &written, NULL);
  CloseHandle(f);
}

/* One slot as the reason's table describes it: 'w' a window handle, 't' a text, else a number. */
static void Slot(char* out, size_t size, char kind, long value) {
  char name[64];
  if (kind == 'w' && value && GetClassNameA((HWND)(INT_PTR)value, name, sizeof name) > 0)
    snprintf(out, size, " w:%s", name);
  else if (kind == 't' && value)
    snprintf(out, size, " t:%.300s", (const char*)(INT_PTR)value);
  else
    snprintf(out, size, " %lx", (unsigned long)value);
}

__declspec(dllexport) int __stdcall NewSetupHook(int reason, int value, long p3, long p4, long p5,
                                                 long p6) {
  /* Kinds of p3..p6 per reason 0..14. */
  static const char* const kinds[] = {"nnnn", "nnnn", "nnnn", "wnnt", "nnnn", "wwnn", "wwnn",
                                      "wwnn", "wwnn", "nnnn", "nnnt", "wwnn", "wwnn", "nnnn",
                                      "wwnt"};
  const char* kind = reason >= 0 && reason <= 14 ? kinds[reason] : "nnnn";
  char line[1600], slot[4][340];
  Slot(slot[0], sizeof slot[0], kind[0], p3);
  Slot(slot[1], sizeof slot[1], kind[1], p4);
  Slot(slot[2], sizeof slot[2], kind[2], p5);
  Slot(slot[3], sizeof slot[3], kind[3], p6);
  snprintf(line, sizeof line, "N %d %d%s%s%s%s\r\n", reason, value, slot[0], slot[1], slot[2],
           slot[3]);
  Record(line);
  return 0;
}

__declspec(dllexport) int __stdcall SetupHook(int code, const char* text) {
  char line[400], result[32];
  DWORD n = GetEnvironmentVariableA("SETUPHOOK_RESULT", result, sizeof result);
  snprintf(line, sizeof line, "A %d %.300s\r\n", code, text ? text : "<NULL>");
  Record(line);
  return n > 0 && n < sizeof result ? atoi(result) : 1;
}
