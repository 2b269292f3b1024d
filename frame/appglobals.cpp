// The process's globals (its name, version, folders, arguments, locale), apart from the start
// code: the log and the assertions read them in programs that have no window toolkit.
#include <windows.h>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

STRING gAppName("Application");
STRING gAppVersion("0.00");
STRING gCompanyName("OxLan");
STRING gStartDir(".");
STRING gProgramDir(".");
STRINGARRAY gArgs(64);
int gLocale = 0;
DWORD gMainThreadId = 0;
HINSTANCE gInstance = nullptr;
HMODULE gResourceModule = nullptr;
APPMAIN pfnAppMain = nullptr;
