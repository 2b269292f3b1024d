// The setup engine's main function: names the application, loads its language library and
// the hook library, and runs one command verb, the uninstall driver or the install driver.
#pragma once

#include "hooks/setuphook.h"

int AppMain(int argc, char** argv, char** envp);
// Runs the first command verb of the command line; false when there is none. Sets *exitCode
// only for the verbs that report through it.
bool RunCommandVerb(int* exitCode);

// The hooks every driver and step calls (each caller tests for null first). The main hook
// starts as SETUP::NewSetupHookDummy, the auxiliary one as a stub that returns 1.
extern NEWSETUPHOOKPROC fpNewSetupHook;
extern SETUPHOOKPROC fpSetupHook;

namespace SETUP {
// Logs the call and returns 1.
int WINAPI NewSetupHookDummy(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6);
}  // namespace SETUP
