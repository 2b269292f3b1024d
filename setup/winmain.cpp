// The process entry of setup.exe: hands the process to the application frame.
#include <windows.h>

#include "frame/oxlanapp.h"
#include "setup/main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return OXLANAPP::Start(instance, AppMain);
}
