// A program on the application frame whose only work is a few log records; the tests run it
// with logging options to see a whole process's log (first record, KEEP across runs) and under
// other Windows versions (the Windows generation and what depends on it).
#include <windows.h>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"

namespace {
int ProbeMain(int argc, char** /*argv*/, char** /*envp*/) {
  Logit("LOGPROBE::ProbeMain argc= %d\n", argc);
  LogitAt(3, "LOGPROBE::ProbeMain level 3\n");
  Logit("LOGPROBE::ProbeMain ostype= %d path12= %s\n", OSYS::GetOSType(),
        OSYS::GetSystemPath(12).Safe());
  return 0;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return OXLANAPP::Start(instance, ProbeMain);
}
