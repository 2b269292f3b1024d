/* examplehook.c: a complete product hook for setup.exe, in C.
 * It keeps the install folder that setup.exe reports after a completed wizard (auxiliary
 * code 2) and, at the very end of the installation (reason 13), writes "examplehook.txt"
 * there. The ADMIN verb (code 256) succeeds for the word "hello".
 *
 * Build it for the architecture of setup.exe and name it setuphook.dll:
 *   i686-w64-mingw32-gcc -shared -O2 -o setuphook.dll examplehook.c -Wl,--kill-at
 *   x86_64-w64-mingw32-gcc -shared -O2 -o setuphook.dll examplehook.c
 * (--kill-at exports the 32-bit standard-call names without their "@8" / "@24" suffix.) */
#include <windows.h>

#include <stdio.h>

static char gInstallDir[MAX_PATH];

/* The auxiliary hook: a code and a text, which may be null. */
__declspec(dllexport) int WINAPI SetupHook(int code, const char* text) {
  switch (code) {
    case 2: /* after a completed wizard: the install folder */
      if (text) lstrcpynA(gInstallDir, text, sizeof gInstallDir);
      return 1;
    case 256: /* setup.exe /ADMIN:word: non-zero means done */
      return text && lstrcmpiA(text, "hello") == 0;
    default:
      return 1;
  }
}

/* The main hook: a reason, a value and four slots (window handles, pointers or numbers). */
__declspec(dllexport) int WINAPI NewSetupHook(int reason, int value, INT_PTR p3, INT_PTR p4,
                                              INT_PTR p5, INT_PTR p6) {
  (void)p3;
  (void)p4;
  (void)p5;
  (void)p6;
  if (reason == 13 && gInstallDir[0]) { /* installation finished; value: the wizard's result */
    char path[MAX_PATH + 32];
    FILE* f;
    snprintf(path, sizeof path, "%s\\examplehook.txt", gInstallDir);
    f = fopen(path, "w");
    if (f) {
      fprintf(f, "Installed by setup.exe, wizard result %d.\n", value);
      fclose(f);
    }
  }
  return 1; /* setup.exe ignores the result */
}
