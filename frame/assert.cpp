// The assertion function: a failed condition is logged, appended to assert.log and offered
// to the user, who decides whether the program goes on.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"

// The exception code (and exit code) of a program stopped from the assertion question.
const DWORD kAssertStopCode = 0xE0000001;

bool gNoAssert = false;
int gAssertFailures = 0;
char gLastAssertion[256];
bool gCrashFilterInstalled = false;

ASSERTINFO::ASSERTINFO(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format ? format : "", args);
  va_end(args);
}

int Assert(int condition, const char* expression, const char* file, int line,
           const char* information, int nonInteractive) {
  if (condition) return 1;
  DWORD lastError = GetLastError();
  gAssertFailures++;
  lstrcpynA(gLastAssertion, expression ? expression : "", sizeof gLastAssertion);

  char title[256];
  snprintf(title, sizeof title, "%s %s (%s)", gCompanyName.Safe(), gAppName.Safe(),
           gAppVersion.Safe());
  STRING errorText = lastError ? OSYS::FormatError((int)lastError) : STRING("");
  const char* base = file ? file : "";
  for (const char* p = base; *p; p++)
    if (*p == ':' || *p == '/' || *p == '\\') base = p + 1;
  const char* info = information ? information : "<null>";
  bool german = OXLANAPP::IsGerman();
  char detail[512];
  snprintf(detail, sizeof detail,
           german ? "    Bedingung: %s\n    Datei: %s Zeile %d\n    Code : %dL (%s)\n    Info : %s\n"
                  : "    Condition: %s\n    Location : %s line %d\n    Last Err.: %dL (%s)\n    Add. Info: %s\n",
           expression ? expression : "", base, line, (int)lastError, errorText.Safe(), info);
  char message[1024];
  snprintf(message, sizeof message,
           german ? "Es ist eine unerwartete Situation aufgetreten!\n\nBitte melden Sie die Umstaende des "
                    "Fehlers und die folgenden\nInformationen an uns (siehe auch Datei assert.log im "
                    "Ordner,\nin dem das Programm installiert wurde):\n\n%s\nWollen Sie jetzt versuchen "
                    "mit dem Programm fortzufahren?"
                  : "Unexpected condition encountered!\n\nPlease contact us via our web site and \n"
                    "provide the following information (logged \nin assert.log file in the program's \n"
                    "installation folder):\n\n%s\nDo you want to try to continue with the program?",
           detail);
  Logit("*** ASSERTION FAILED: \n%s\n", detail);

  SYSTEMTIME st;
  GetLocalTime(&st);
  FILE* f = fopen("assert.log", "a");
  if (f) {
    fprintf(f, "--- %s --- %04d-%02d-%02d %02d:%02d:%02d ---\n\n", title, st.wYear, st.wMonth,
            st.wDay, st.wHour, st.wMinute, st.wSecond);
    fprintf(f, "%s\n\n", detail);
    fclose(f);
  }

  if (!gNoAssert && !nonInteractive) {
    char caption[300];
    snprintf(caption, sizeof caption, "%s / %s", title, OSYS::GetTimeString().Safe());
    int answer = MessageBoxA(nullptr, message, caption, MB_YESNO | MB_ICONERROR | MB_SYSTEMMODAL);
    if (answer == IDNO) {
      // Leave exactly as an unhandled fault here would: through the crash handler when there is
      // one, which offers the dump; without it the process simply ends.
      if (gCrashFilterInstalled)
        RaiseException(kAssertStopCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
      TerminateProcess(GetCurrentProcess(), kAssertStopCode);
    }
  }
  SetLastError(lastError);
  return 1;
}
