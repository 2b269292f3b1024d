#include "setup/switches.h"

#include <cstring>
#include <initializer_list>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

namespace {

// Every switch the program reads. /NORESTART is accepted for the deployment tools that always
// pass it: the setup never restarts the machine on its own.
const char* const kKnown[] = {
    // verbs and what chooses the run
    "ADMIN", "WRITEREG", "WRITEHEXREG", "DELETEREG", "COPYFILE", "DELETEFILE", "AUTODIR", "ORDER",
    "REMOVE", "FINAL", "PURGE", "VERIFY",
    // the removal's copy in TEMP reporting to the first instance
    "HANDOFF",
    // programs holding files the setup replaces or removes
    "CLOSEAPPLICATIONS", "NOCLOSEAPPLICATIONS", "FORCECLOSEAPPLICATIONS",
    // unattended runs
    "SILENT", "VERYSILENT", "S", "Q", "QUIET", "NORESTART", "DIR",
    // the frame: language, start-up delay, log and diagnostics
    "LANG", "STARTUPDELAY", "LOGIT", "LOGITKEEP", "LOGITHARD", "LOG", "D", "LOGDEBUG", "LOGDBG",
    "LOGITCLOSE", "NOASSERT", "CRASHDUMP",
};

// Switches whose value may come as the next argument ("-DIR folder", "-remove KEY").
bool TakesValue(const STRING& name) {
  for (const char* valued : {"ADMIN", "WRITEREG", "WRITEHEXREG", "DELETEREG", "COPYFILE",
                             "DELETEFILE", "ORDER", "REMOVE", "DIR", "LANG", "STARTUPDELAY"})
    if (name == valued) return true;
  return false;
}

bool IsSwitchText(const char* arg) { return arg && (arg[0] == '/' || arg[0] == '-') && arg[1]; }

}  // namespace

bool SWITCHES::IsKnown(const STRING& name) {
  for (const char* known : kKnown)
    if (name == known) return true;
  return false;
}

STRING SWITCHES::NameOf(const char* arg) {
  if (!IsSwitchText(arg)) return STRING();
  const char* name = arg + 1;
  size_t n = strcspn(name, ":=");
  return STRING(name, (int)n, 0);
}

int SWITCHES::LogUnknown() {
  int unknown = 0;
  DYNARRAYLOCK lock(gArgs);
  for (int i = 1; i < gArgs.Count(); i++) {
    const STRING* arg = gArgs.GetItem(i);
    STRING name = NameOf(arg->Buffer);
    if (name.IsNull()) continue;
    if (IsKnown(name)) {
      // The value of "-DIR folder" is not a switch even when it begins with "-" or "/".
      bool inValue = arg->StrLen == name.StrLen + 1;
      if (arg->Buffer[0] == '-' && inValue && TakesValue(name) && i + 1 < gArgs.Count()) i++;
      continue;
    }
    unknown++;
    Logit("SETUP unknown switch %s ignored\n", arg->Safe());
  }
  return unknown;
}
