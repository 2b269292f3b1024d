// The product's registrations made after the payload is in place: file types in the classes
// root, and the uninstall record that lists the product in the system's software list.
#pragma once

#include "core/strings.h"

// Key of the uninstall records in the local-machine hive; the product's record is this + IniKey.
#define UNINSTALL_ROOTKEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
// The maker's web site and name, recorded as URLInfoAbout and Publisher unless setup.cfg gives
// the product's own.
#define OXLAN_WEBSITE "http://www.oxlan.de"
#define OXLAN_PUBLISHER "OxLan Works"

// Record value "1" when the installation created the folder of UninstallPath (so that removing
// everything may delete it as a whole), "0" when the folder was there before.
#define UNINSTALL_PATHCREATED "UninstallPathCreated"
// Record value: the CopyToDest files this installation copied, "|"-separated and relative to the
// install folder. UninstallFiles keeps the payload's files only; a record without this value
// comes from an older installation, whose CopyToDest files the removal leaves alone.
#define UNINSTALL_COPIEDFILES "UninstallCopyToDest"

// Record value: "extension|class" pairs, "|"-joined, of the extensions that named another
// program's class before the product took them over; the removal gives them back.
#define UNINSTALL_EARLIERCLASSES "UninstallEarlierClasses"

// Registers every entry of the FileTypes list below gInstallDir and appends
// "extension|class|" for each to `rootClasses`, and "extension|earlier class|" to
// `earlierClasses` for each extension that named another class before (kept from the record
// of an earlier installation on a repair or update). A class key that exists and is not the
// product's (not in its record) is refused.
void RegisterFileTypes(const STRING& fileTypes, STRING& rootClasses, STRING* earlierClasses = nullptr);
// An open command below `dir` (ending in "\") with its program in double quotes, so that
// Windows cannot take a part of the path for the program ("C:\Program.exe"): the maker's
// quotes, else the name up to a program's extension (.exe, .com, .bat, .cmd) followed by a
// blank, else up to the first blank.
STRING QuotedCommand(const STRING& dir, const STRING& command);
// The element after `first` in a "|" list of pairs; null when `first` is not at an even place.
STRING PairedValue(const STRING& pairs, const STRING& first);
// Writes the copy step's values of the uninstall record from gSetupConfig and gInstallDir;
// `createdFolder` tells that this run created gInstallDir. A repair or update into the folder
// an earlier run created keeps that mark. `copiedFiles`: the CopyToDest files copied;
// `earlierClasses` is recorded as UNINSTALL_EARLIERCLASSES. This is where the record's key is
// made. False when the configuration has no IniKey or the key cannot be opened.
bool WriteUninstallRecord(const STRING& installedFiles, STRING rootClasses, bool createdFolder = false,
                          const STRING& copiedFiles = STRING(""), STRING earlierClasses = STRING());
// The removal command of the record: "<dir>\Setup.exe" -remove "<IniKey>".
STRING UninstallCommand(const STRING& installDir, const STRING& iniKey);
