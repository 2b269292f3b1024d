// A stand-in program for the program-start tests. It writes "startprobe.out" into its current
// directory: its command line, window mode, console title and directory, and the answer of a
// window when asked to send one a message. Words on its command line:
//   exit=N     exit with code N
//   send=HEX   send message WM_APP+1 to the window HEX (one second time-out); exit 1 when the
//              window did not answer 42
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  const char* line = GetCommandLineA();
  STARTUPINFOA si;
  GetStartupInfoA(&si);
  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  int code = 0;
  const char* p = strstr(line, "exit=");
  if (p) code = atoi(p + 5);
  long long reply = -1;
  p = strstr(line, "send=");
  if (p) {
    HWND target = (HWND)(UINT_PTR)strtoull(p + 5, nullptr, 16);
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(target, WM_APP + 1, 0, 0, SMTO_NORMAL, 1000, &result))
      reply = (long long)result;
    if (reply != 42) code = 1;
  }
  FILE* f = fopen("startprobe.out", "w");
  if (!f) return 99;
  fprintf(f, "%s\n", line);
  fprintf(f, "%d\n", (si.dwFlags & STARTF_USESHOWWINDOW) ? (int)si.wShowWindow : -1);
  fprintf(f, "%s\n", si.lpTitle ? si.lpTitle : "");
  fprintf(f, "%s\n", cwd);
  fprintf(f, "%lld\n", reply);
  fclose(f);
  return code;
}
