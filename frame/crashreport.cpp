// The crash safety net: the requested dump level and the unhandled-exception filter.
#include <windows.h>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

int gCrashLevel = 0;

void OXLANAPP::InstallCrashHandler(int level) {
  if (level > gCrashLevel) gCrashLevel = level;
}
