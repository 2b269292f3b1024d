// The switches setup.exe knows, so that a mistyped or foreign one (a deployment tool's template
// for another setup program) shows up in the log by name instead of vanishing.
#pragma once

#include "core/strings.h"

namespace SWITCHES {
// True when `name` (without "/" or "-", any letter case, without a value) is a switch of the
// program or of its log.
bool IsKnown(const STRING& name);
// The name of a switch argument: after its "/" or "-", up to a ":" or "=".
STRING NameOf(const char* arg);
// Logs every switch of gArgs that is not known, and returns how many there were.
int LogUnknown();
}  // namespace SWITCHES
