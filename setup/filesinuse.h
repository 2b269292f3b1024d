// Files in use: before the copy replaces files or the removal deletes them, the programs that hold
// them are found through the Restart Manager and closed as the user or the policy decides; a file
// of the copy that still cannot be written is replaced at the next restart.
#pragma once

#include <windows.h>

#include <vector>

#include "core/strings.h"

class COPYJOURNAL;
class UNZIPPER;

// CloseApplications and its switches.
enum CLOSEPOLICY {
  CLOSE_NEVER = 0,     // the programs stay; their files wait for the next restart
  CLOSE_GRACEFUL = 1,  // the programs are asked to close
  CLOSE_FORCE = 2,     // and those that do not are ended
};

namespace FILESINUSE {
// The policy from the configured value (`configured`, null when the key is absent) and the
// switches: /NOCLOSEAPPLICATIONS, /CLOSEAPPLICATIONS, /FORCECLOSEAPPLICATIONS, of which the
// first given in that order wins over the key. An unusable value counts as the default 1.
CLOSEPOLICY Policy(const STRING& configured, bool noClose, bool close, bool force);
// The policy of this run (setup.cfg and the command line).
CLOSEPOLICY RunPolicy();

// The close switches of this run, each with a blank before it, for a relaunched copy of the setup.
STRING Switches();

// Test builds choose a stand-in library here; the product always takes the system folder's.
void UseLibrary(const STRING& path);

// Before the copy: asks which programs hold the files that the payload will replace and closes
// them as decided (a question in an interactive run, the policy in a silent one).
void BeforeCopy();
// Before the removal deletes the recorded `files` ("|" list inside `folder`) except those of
// `protect`; the same decision.
void BeforeRemoval(const STRING& folder, const STRING& files, const STRING& protect);
// Whether the Restart Manager named programs that hold files of this run: only then is a file
// that cannot be written replaced at the restart (without a list the copy retries as before).
bool HoldersFound();

// For an entry of the copy that could not be written over a file in use: writes the new file
// beside the old one under a temporary name (recorded in the journal). True when it waits for
// ScheduleReplacements.
bool WriteBeside(UNZIPPER& unzipper, const char* entry, COPYJOURNAL& journal);
// Once the copy is complete: every file written beside replaces its old one at the next
// restart. False when one could not be registered (the copy then fails and rolls back).
bool ScheduleReplacements();

// At the end of the copy or the removal: with `restartPrograms` and RestartApplications=1, the
// programs closed for it are started again; the session ends.
void After(bool restartPrograms);

// The finish page of an interactive run whose files wait for the restart (and without
// /NORESTART): adds the note and the choice to restart now or later to `page`.
void OfferRestart(HWND page);
// After the page: remembers whether the user chose to restart now.
void TakeRestartChoice(HWND page);
// At the very end of the setup: restarts the computer when the user chose so.
void RestartIfChosen();
}  // namespace FILESINUSE
