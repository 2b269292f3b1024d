// The product's registrations made after the payload is in place: file types in the classes
// root, and the uninstall record that lists the product in the system's software list.
#pragma once

#include "core/strings.h"

// Key of the uninstall records in the local-machine hive; the product's record is this + IniKey.
#define UNINSTALL_ROOTKEY "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
// The maker's web site, recorded as URLInfoAbout.
#define OXLAN_WEBSITE "http://www.oxlan.de"

// Registers every entry of the FileTypes list below gInstallDir and appends
// "extension|class|" for each to `rootClasses`.
void RegisterFileTypes(const STRING& fileTypes, STRING& rootClasses);
// Writes the copy step's values of the uninstall record from gSetupConfig and gInstallDir.
// False when the configuration has no IniKey or the key cannot be opened.
bool WriteUninstallRecord(const STRING& installedFiles, STRING rootClasses);
// The removal command of the record: "<dir>\Setup.exe" -remove "<IniKey>".
STRING UninstallCommand(const STRING& installDir, const STRING& iniKey);
