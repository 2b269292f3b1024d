// ZIPEXTRACTOR: extracts chosen entries of an open archive below one destination directory:
// checks what the entry needs, maps its name, creates its directories, decodes and verifies it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>

#include "archive/ziparchive.h"
#include "archive/zipnames.h"
#include "archive/zipprefetch.h"
#include "archive/ziptarget.h"

class ZIPEXTRACTOR {
 public:
  ZIPEXTRACTOR(ZIPARCHIVE& archive, ZIPTARGET& target) : archive_(archive), target_(target) {}
  // On: once entries are asked for one after another, the following ones are decoded ahead
  // on a second thread while these are written (same files, same results and messages).
  void SetPrefetch(bool on) { prefetchAllowed_ = on; }
  // Entries written from the prefetch so far.
  size_t DecodedAhead() const { return decodedAhead_; }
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
  // Entry `index` decoded ahead, or null; starts the prefetch when entries come in order.
  std::unique_ptr<ZIPDECODED> Ahead(size_t index);
  ZIPARCHIVE& archive_;
  ZIPTARGET& target_;
  std::string destination_;
  bool fat_ = false;
  // Directories seen or made during this extractor's life: one entry after another in the
  // same folder costs no file-system queries.
  std::unordered_set<std::string> known_;
  // The input and output buffers of every entry: large blocks fetched anew for each small
  // file cost more than decoding it on some heaps (Wine maps and unmaps each one).
  std::unique_ptr<uint8_t[]> inputBuffer_, outputBuffer_;
  bool prefetchAllowed_ = false;
  size_t lastIndex_ = SIZE_MAX;
  size_t decodedAhead_ = 0;
  // Last member: stopped before anything it reads goes.
  std::unique_ptr<ZIPPREFETCH> prefetch_;
};
