// The install driver: what setup.exe runs when the command line names neither a verb nor the
// removal. It orders the install wizard and its steps.
#pragma once

namespace SETUP {
// Always 0; the process exit code does not depend on it.
int Install();
}  // namespace SETUP
