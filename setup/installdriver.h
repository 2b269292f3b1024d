// The install driver: what setup.exe runs when the command line names neither a verb nor the
// removal. It orders the install wizard and its steps.
#pragma once

namespace SETUP {
// The installation's exit code (SETUPEXIT): whether it completed, could not start, was cancelled
// before or after the copy step began, or the copy failed.
int Install();
}  // namespace SETUP
