// The removal worker: the thread behind the removal page that undoes what the uninstall record
// lists, and the rules that keep a damaged or tampered record from deleting anything else.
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

// True when `path` may be deleted as a whole tree: a drive path at least one folder below the
// root, without empty, "." or ".." parts, and neither one of `protectedFolders` nor above one.
bool IsSafeTreeRoot(const STRING& path, const STRINGARRAY& protectedFolders);
// The folders no tree deletion may reach: the Windows folder, the program-files roots, the
// profile roots and every folder of OSYS::GetSystemPath's table.
void ProtectedFolders(STRINGARRAY* out);
// True when a recorded entry names something inside its folder: relative, without a drive
// colon and without ".." parts.
bool IsInsideEntry(const STRING& entry);
// The part of an entry after its last "\", "/" or drive colon.
STRING EntryFileName(const STRING& entry);
// True when the entry's file name is one of the "|" list `protectList` (case ignored).
bool IsProtectedEntry(const STRING& entry, const STRING& protectList);
// Deletes the shortcuts `names` ("|" list, without extension) in the program group folder
// `startmenu`, the sub-folders their names made once empty, then the folder when empty.
void RemoveProgramGroup(const STRING& startmenu, const STRING& names);
// The maker's folder of the product's settings: "Ferox" for keys that begin with
// "Postwarden" (case ignored), "OxLan" for every other product.
STRING VendorFolder(const STRING& key);
}  // namespace REMOVAL
