// The uninstall driver: what setup.exe runs with the REMOVE argument. It finds the product's
// uninstall record, relaunches from the TEMP folder and runs the removal wizard.
#pragma once

#include "core/strings.h"

// The removal's process-wide state, shared by the driver, the removal steps and the feedback.
extern STRING gUninstallKey;      // the REMOVE argument: the product's IniKey, its record's name
extern STRING gUninstallPath;     // the record's UninstallPath: the install folder
extern STRING gUninstallAppName;  // the record's AppName, else the key
extern STRING gRemoveAll;         // "1" when user data and settings go as well, else "0"

// `ownPath`: the running program's full path. Returns the removal's exit code (SETUPEXIT); the
// first instance returns the one of its copy in TEMP, which it waits for.
int Uninstall(const char* ownPath);
