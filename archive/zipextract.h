// ZIPEXTRACTOR: extracts chosen entries of an open archive below one destination directory:
// checks what the entry needs, maps its name, creates its directories, decodes and verifies it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

#include "archive/ziparchive.h"
#include "archive/zipnames.h"
#include "archive/ziptarget.h"

class ZIPEXTRACTOR {
 public:
  ZIPEXTRACTOR(ZIPARCHIVE& archive, ZIPTARGET& target) : archive_(archive), target_(target) {}
  // Sets the destination and creates it when missing (its parent must exist); result code.
  int SetDestination(const std::string& directory);
  // One entry (volume labels are skipped with success); result code.
  int ExtractEntry(size_t index);
  // Every entry whose name matches `pattern`, in directory order; ZIP_NOMATCH when none does.
  int ExtractMatching(const char* pattern);
  // The entries with exactly this name, found through the archive's index (no wildcards).
  int ExtractNamed(const char* name);

 private:
  int ExtractList(const std::vector<size_t>& entries, const char* what);
  // Creates the directories of `path` below the destination that are not known to exist.
  bool MakeDirectories(const ZIPPATH& path, size_t count, std::string* failed);
  std::string Join(const std::string& base, const std::string& component) const;
  int Report(const ZIPENTRY& entry, int result, const char* what);
  ZIPARCHIVE& archive_;
  ZIPTARGET& target_;
  std::string destination_;
  bool fat_ = false;
  // Directories seen or made during this extractor's life: one entry after another in the
  // same folder costs no file-system queries.
  std::unordered_set<std::string> known_;
};
