// What a removal could not delete at once: files the first instance still holds, which its copy
// in TEMP deletes once that instance has ended, and what waits for the next restart.
#pragma once

#include <vector>

#include "core/strings.h"

class LEFTOVERS {
 public:
  // Files directly in `folder` with one of `names` belong to the first instance, which waits
  // for this copy's result: they are deleted after it has ended.
  void HeldByFirstInstance(const STRING& folder, const std::vector<STRING>& names);
  // Deletes the file `path` (a missing file is gone). One that stays is deferred when the first
  // instance holds it, else scheduled for deletion at the next restart; false when neither.
  bool RemoveFile(const STRING& path);
  // Removes the folder `path` when it is empty. One that still holds only deferred or scheduled
  // entries follows them; one that holds anything else stays.
  void RemoveFolder(const STRING& path);
  // After a whole tree was deleted: what is left below `folder`, then `folder`, as above.
  void Sweep(const STRING& folder);
  // True while every file handed over is gone, deferred or scheduled.
  bool Complete() const { return complete; }
  bool HasDeferred() const { return !deferredFiles.empty() || !deferredFolders.empty(); }
  // Once the first instance has ended: the deferred files, then the deferred folders; what
  // still cannot go waits for the next restart.
  void RemoveDeferred();

 private:
  bool Schedule(const STRING& path);
  bool IsHeld(const STRING& path) const;
  STRING heldFolder;
  std::vector<STRING> heldNames;
  std::vector<STRING> deferredFiles, deferredFolders, scheduled;
  bool complete = true;
};

// The one record of this removal: the worker fills it, the driver finishes it.
LEFTOVERS& Leftovers();
