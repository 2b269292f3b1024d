// Child program of the firewall tests: one FIREWALL operation in a process of its own, so that
// a test can run it under another reported Windows version.
//   fwclient LOGFILE add PATH NAME     exit code 1 when the operation returned true, else 0
//   fwclient LOGFILE remove PATH
#include <string>

#include "firewall/firewall.h"
#include "frame/oxlan.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  LogitOption("/NOASSERT");
  std::string log = std::string("/LOGIT:") + argv[1];
  LogitOption(log.c_str());
  std::string verb = argv[2];
  bool ok = false;
  {
    FIREWALL firewall;
    if (verb == "add" && argc > 4)
      ok = firewall.AddApplication(argv[3], argv[4]);
    else if (verb == "remove")
      ok = firewall.RemoveApplication(argv[3]);
  }
  LogitOption("/LOGITCLOSE");
  return ok ? 1 : 0;
}
