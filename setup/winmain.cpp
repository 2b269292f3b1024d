// The process entry of setup.exe: a bundle unpacks and runs its setup; any other setup.exe is
// handed to the application frame.
#include <windows.h>

#include "frame/oxlanapp.h"
#include "setup/bundlerun.h"
#include "setup/main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int exitCode = 0;
  if (BUNDLERUN::Run(&exitCode)) return exitCode;
  return OXLANAPP::Start(instance, AppMain);
}
