// The process entry of setup.exe: a bundle unpacks and runs its setup; any other setup.exe is
// handed to the application frame. A build with the maker's key (OXLAN_MAKER_KEY) requires a
// folder signed with it.
#include <windows.h>

#include "frame/oxlanapp.h"
#include "setup/bundlerun.h"
#include "setup/folderseal.h"
#include "setup/main.h"
#ifdef OXLAN_MAKER_KEY
#include "makerkey.h"
#endif

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int exitCode = 0;
  if (BUNDLERUN::Run(&exitCode)) return exitCode;
#ifdef OXLAN_MAKER_KEY
  FOLDERSEAL::SetMakerKey(kMakerKey, sizeof kMakerKey);
#endif
  return OXLANAPP::Start(instance, AppMain);
}
