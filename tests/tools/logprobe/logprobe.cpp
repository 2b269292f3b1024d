// A program on the application frame whose only work is a few log records; the log tests run
// it with logging options to see a whole process's log (first record, KEEP across runs).
#include <windows.h>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

namespace {
int ProbeMain(int argc, char** /*argv*/, char** /*envp*/) {
  Logit("LOGPROBE::ProbeMain argc= %d\n", argc);
  LogitAt(3, "LOGPROBE::ProbeMain level 3\n");
  return 0;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return OXLANAPP::Start(instance, ProbeMain);
}
