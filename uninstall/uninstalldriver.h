// The uninstall driver: what setup.exe runs with the REMOVE argument. It finds the product's
// uninstall record, relaunches from the TEMP folder and runs the removal wizard.
#pragma once

// `ownPath`: the running program's full path. Returns 0.
int Uninstall(const char* ownPath);
