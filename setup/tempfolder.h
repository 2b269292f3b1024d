// TEMPFOLDER: new folders of this process's own below TEMP, under names nobody can guess in
// advance, for a program that must run from a copy (a removal, a self-extracting setup).
#pragma once

#include "core/strings.h"

namespace TEMPFOLDER {

// The TEMP folder (the TEMP variable); null when it is not set or too long.
STRING Path();
// A new folder below `temp` named `prefix` and eight random hexadecimal digits, made here and
// never one that existed, so that nothing prepared there in advance is run. `restricted`: with
// the access list that lets only SYSTEM and Administrators in (JOURNALFOLDER's). Null (logged)
// when none could be made.
STRING MakeNew(const STRING& temp, const char* prefix, bool restricted);
// Deletes `folder` with everything in it; what cannot go now (a file still open) is left to the
// system to delete at the next restart. False when something waits for the restart.
bool Remove(const STRING& folder);
// Has the system delete the files of `folder` (and of its subfolders when `recursive`) and then
// the folder at the next restart.
void DeleteAtRestart(const STRING& folder, bool recursive);
// Whether this process has an administrator's full rights: elevated from Windows Vista on, a
// member of Administrators before.
bool Elevated();

}  // namespace TEMPFOLDER
