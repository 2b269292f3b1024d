// The removal worker: the thread behind the removal page that undoes what the uninstall record
// lists; what a record may name is checked by NAMERULES and SYSTEMFOLDERS.
#pragma once

#include <windows.h>

#include "core/stringarray.h"
#include "core/strings.h"

// What the removal thread receives: the wizard frame, the removal page and its progress bar.
struct REMOVALJOB {
  HWND Frame;
  HWND Page;
  HWND Progress;
};

namespace REMOVAL {
// The thread function for OSYS::CreateThread; `argument` is a REMOVALJOB that outlives it.
unsigned __stdcall Thread(void* argument);

// The part of an entry after its last "\", "/" or drive colon.
STRING EntryFileName(const STRING& entry);
// True when the "|" list `protectList` (ProtectedFiles as recorded) protects the entry: as the
// installation does (UNZIPPER::ListProtects), by its whole name or by its file name alone.
bool IsProtectedEntry(const STRING& entry, const STRING& protectList);
// Deletes the shortcuts `names` ("|" list, without extension) in the program group folder
// `startmenu`, the sub-folders their names made once empty, then the folder when empty.
void RemoveProgramGroup(const STRING& startmenu, const STRING& names);
// The maker's folder of the product's settings: "Ferox" for keys that begin with
// "Postwarden" (case ignored), "OxLan" for every other product.
STRING VendorFolder(const STRING& key);
}  // namespace REMOVAL
