// The settings take-over of the KIV hooks: the previous version's settings folders copied into
// the new data folder, with backups, renamed files and paths rewritten to "%KIVFILES%".
#pragma once

#include "core/strings.h"

// Every procedure ends by setting the REXX option "GlobalSCBs" to 0, whatever the answer;
// an answer of 0 copies nothing. Failures are skipped silently.
namespace SETUP {
// KIV 5.6 and later: `oldVersion` "V3"/"V4" takes over from the home (or work) folder, "V5"
// from the work folder; a data folder inside the old folder takes nothing.
void TakeOverKiv6(const STRING& dataFolder, int answer, const STRING& homePath,
                  const STRING& workPath, const STRING& oldVersion);
// KIV 4.8 to 5.5: from the KIV4 program folder `kiv4Folder`, keeping OptionsV4.bak beside it.
void TakeOverKiv5(const STRING& dataFolder, int answer, const STRING& kiv4Folder);
// KIV before 4.8: OPTIONS, SCRIPT and PHONEBK of the earlier folder into the new one.
void TakeOverKiv4(int answer, const STRING& homePath, const STRING& targetFolder);

// Replaces every occurrence of `prefix` + `from` (case ignored) by `prefix` + `to` in a text
// file read and written whole in text mode; `from` loses its trailing separators first. False
// when the file cannot be read or written.
bool RewritePathInFile(const STRING& file, const char* prefix, const STRING& from,
                       const char* to);
// HKEY_CURRENT_USER "Software\Enterprise Alternatives\REXX\ExecOptions" "GlobalSCBs" := 0.
bool SetRexxGlobalScbs();
}  // namespace SETUP
