// setup.exe as the tests run it with files in use: the Restart Manager is the stand-in library
// that OXLAN_TEST_RSTRTMGR names (the system's when it is not set). Never shipped.
#include <windows.h>

#include "frame/oxlanapp.h"
#include "setup/filesinuse.h"
#include "setup/main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  char library[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("OXLAN_TEST_RSTRTMGR", library, sizeof library);
  if (n > 0 && n < sizeof library) FILESINUSE::UseLibrary(STRING(library));
  return OXLANAPP::Start(instance, AppMain);
}
