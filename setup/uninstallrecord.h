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

// Registers every entry of the FileTypes list below gInstallDir and appends
// "extension|class|" for each to `rootClasses`.
void RegisterFileTypes(const STRING& fileTypes, STRING& rootClasses);
// Writes the copy step's values of the uninstall record from gSetupConfig and gInstallDir;
// `createdFolder` tells that this run created gInstallDir. A repair or update into the folder
// an earlier run created keeps that mark. `copiedFiles`: the CopyToDest files copied. This is
// where the record's key is made. False when the configuration has no IniKey or the key cannot
// be opened.
bool WriteUninstallRecord(const STRING& installedFiles, STRING rootClasses, bool createdFolder = false,
                          const STRING& copiedFiles = STRING(""));
// The removal command of the record: "<dir>\Setup.exe" -remove "<IniKey>".
STRING UninstallCommand(const STRING& installDir, const STRING& iniKey);
