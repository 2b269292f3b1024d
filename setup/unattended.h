// The options of an unattended run: how silent it is (/SILENT, /VERYSILENT), the install
// directory given on the command line (/DIR) and the checks such a directory must pass.
#pragma once

#include "core/strings.h"

// The longest install directory taken: the product's own folders and files must still fit
// below it within the system's path limit.
const int kMaxInstallDir = 160;

namespace UNATTENDED {
// 0 interactive, 1 /SILENT, 2 /VERYSILENT (or /S, /Q, /QUIET); with both the quieter wins.
int SilentLevel();
// The folder of /DIR:folder or -DIR folder; null when the switch is absent, empty (and so
// refused by InstallDirProblem) when it carries no folder.
STRING InstallDirArgument();
// Why `dir` cannot be an install directory, for the log; null when it can. It must be a full
// path (drive and backslash, or \\server\share), no longer than kMaxInstallDir, without the
// characters a file name cannot hold.
const char* InstallDirProblem(const STRING& dir);
// The same as a decision of the running system: also refused when a file of that name, or a
// file in place of one of its folders, is in the way. Logs the reason.
bool InstallDirUsable(const STRING& dir);
}  // namespace UNATTENDED
