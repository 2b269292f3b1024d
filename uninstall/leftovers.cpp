#include "uninstall/leftovers.h"

#include <windows.h>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "setup/runoutcome.h"

namespace {

// Paths compared as the file system does: any letter case, either separator.
STRING Comparable(const STRING& path) {
  STRING text(path);
  text.MakeNotNull();
  text.Replace("/", "\\");
  text.Trim('R', "\\");
  return text;
}

bool Contains(const std::vector<STRING>& list, const STRING& path) {
  STRING wanted = Comparable(path);
  for (const STRING& entry : list)
    if (Comparable(entry) == wanted) return true;
  return false;
}

FILENAME AsFile(const STRING& path) {
  FILENAME file;
  file = path;
  return file;
}

}  // namespace

LEFTOVERS& Leftovers() {
  static LEFTOVERS leftovers;
  return leftovers;
}

void LEFTOVERS::HeldByFirstInstance(const STRING& folder, const std::vector<STRING>& names) {
  heldFolder = folder;
  heldNames = names;
}

bool LEFTOVERS::IsHeld(const STRING& path) const {
  if (heldFolder.IsEmpty()) return false;
  FILENAME file = AsFile(path);
  if (!(Comparable(file.GetPath()) == Comparable(heldFolder))) return false;
  STRING name = file.GetName();
  for (const STRING& held : heldNames)
    if (held == name) return true;
  return false;
}

bool LEFTOVERS::Schedule(const STRING& path) {
  if (!MoveFileExA(path.Safe(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
    Logit("SETUP::Removal cannot delete %s, not even at the next restart: %s\n", path.Safe(),
          OSYS::FormatError(OSYS_LASTERROR).Safe());
    complete = false;
    return false;
  }
  scheduled.push_back(path);
  RUNOUTCOME::NoteRestartNeeded(path.Safe());
  return true;
}

bool LEFTOVERS::RemoveFile(const STRING& path) {
  FILENAME file = AsFile(path);
  if (!file.Exists() || file.IsDirectory()) return true;
  // The installation's files may be read-only; the removal takes them all the same.
  file.SetReadOnly(false);
  if (file.Remove()) return true;
  Logit("SETUP::Removal cannot delete %s now: %s\n", path.Safe(),
        OSYS::FormatError(OSYS_LASTERROR).Safe());
  if (IsHeld(path)) {
    Logit("SETUP::Removal deletes %s when the first instance has ended\n", path.Safe());
    if (!Contains(deferredFiles, path)) deferredFiles.push_back(path);
    return true;
  }
  return Contains(scheduled, path) || Schedule(path);
}

void LEFTOVERS::RemoveFolder(const STRING& path) {
  FILENAME folder = AsFile(path);
  if (!folder.IsDirectory() || folder.RmDir()) return;
  DWORD error = GetLastError();
  STRINGARRAY inside;
  OSYS::ListFiles(folder, "*", &inside, true);
  bool waits = false;
  for (int i = 0; i < inside.Count(); i++) {
    const STRING& entry = *inside.GetItem(i);
    if (Contains(deferredFiles, entry) || Contains(deferredFolders, entry))
      waits = true;
    else if (!Contains(scheduled, entry))
      return;  // something of its own stays, and so does the folder
  }
  if (inside.Count() == 0) {
    Logit("SETUP::Removal cannot remove the empty folder %s: %s\n", path.Safe(),
          OSYS::FormatError((int)error).Safe());
    Schedule(path);
  } else if (waits) {
    if (!Contains(deferredFolders, path)) deferredFolders.push_back(path);
  } else if (!Contains(scheduled, path)) {
    // The system deletes the folder after its files, in the order they were scheduled.
    Schedule(path);
  }
}

void LEFTOVERS::Sweep(const STRING& folder) {
  FILENAME top = AsFile(folder);
  if (!top.IsDirectory()) return;
  STRINGARRAY left;
  OSYS::ListFiles(top, "*", &left, true);
  // Post-order: a folder comes after what it holds.
  for (int i = 0; i < left.Count(); i++) {
    const STRING& entry = *left.GetItem(i);
    if (AsFile(entry).IsDirectory())
      RemoveFolder(entry);
    else
      RemoveFile(entry);
  }
  RemoveFolder(top);
}

void LEFTOVERS::RemoveDeferred() {
  std::vector<STRING> files, folders;
  files.swap(deferredFiles);
  folders.swap(deferredFolders);
  // Nothing is held any more: what still fails waits for the restart.
  heldFolder = STRING();
  for (const STRING& path : files) RemoveFile(path);
  for (const STRING& path : folders) RemoveFolder(path);
}
