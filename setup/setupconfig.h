// The product's configuration table (setup.cfg) with its reading conventions, language folding
// and welcome-warning filter, and the process-wide install state that the install steps share.
#pragma once

#include "core/hash.h"
#include "core/strings.h"

extern HASH gSetupConfig;
extern STRING gInstallDir;       // install directory, without trailing backslash once chosen
extern STRING gInstallType;      // "0" new, "1" repair of the same version, "2" update
extern STRING gSetupTitle;       // AppName + " " + AppVersion
extern STRING gCEAppMgrPath;     // the Windows CE application manager, when found
extern STRING gProgramGroupDir;  // the chosen program group folder
extern STRING gAllUsersGroup;    // "1" when that group was made for all users

// Reading conventions shared by every reader of a configuration table. A missing key is added
// with a null value; null reads as empty text.
STRING ConfigText(HASH& table, const char* key);
// A null value takes `def`, which is also stored into the table.
STRING ConfigDefault(HASH& table, const char* key, const char* def);
// Decimal numbers and flags (on when not 0); `def`, when given, is written back like a default.
int ConfigNumber(HASH& table, const char* key, const char* def = nullptr);
bool ConfigFlag(HASH& table, const char* key, const char* def = nullptr);
// Present: the key exists (even empty). Set: its value is not empty.
bool ConfigPresent(HASH& table, const char* key);
bool ConfigSet(HASH& table, const char* key);
// Entry `index` of a "|" list and element `index` of a ";" entry; missing ones read as empty.
STRING ListEntry(const STRING& list, int index);
STRING EntryElement(const STRING& entry, int index);

// Folds keys with the language suffix over their base keys, drops other languages' keys, and
// appends the continuation keys K_0 to K_23 to K.
void LocalizeConfig(HASH& table, const char* suffix);

// The text of a welcome warning that may carry a "ShowOnly=<date" or ">date" first line;
// empty when the condition hides it. `today` is the local date as yyyy-mm-dd.
STRING FilterWelcomeWarning(const STRING& warning, const STRING& today);
// Today's local date as yyyy-mm-dd.
STRING TodayText();

// The first required key that the configuration lacks, or null when it is complete: IniKey
// always, InstallPath when no earlier installation was found.
STRING MissingRequiredKey(HASH& table, bool earlierInstallation);
// The message that rejects such a configuration before any page (string 2979 with the key).
STRING MissingKeyMessage(const STRING& key);
