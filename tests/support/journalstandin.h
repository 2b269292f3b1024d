// The system's answer about journal folders as Windows would give it. Wine reports every file
// as its one user's, so this stand-in takes the attributes from the disk and describes every
// folder as the Administrators' (SYSTEM and Administrators full control, nothing inherited),
// except the folders a test plants as a user's.
#pragma once

#include <string>

// Installs the stand-in for the whole test program (a global test environment).
void UseJournalFolderStandIn();
// `folder` is described as a user's own from now on (owner and full control a user's).
void PlantAsUsersFolder(const std::string& folder);
void ForgetPlantedFolders();
// A self-relative security descriptor made of an access-list text; empty when it is not one.
std::string SecurityDescriptor(const char* sddl);
// The two descriptors of the stand-in.
extern const char kAdministratorsFolder[];
extern const char kUsersFolder[];
