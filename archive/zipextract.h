// ZIPEXTRACTOR: extracts chosen entries of an open archive below one destination directory:
// checks what the entry needs, maps its name, creates its directories, decodes and verifies it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/ziparchive.h"
#include "archive/zipnames.h"
#include "archive/zipprefetch.h"
#include "archive/ziptarget.h"

class ZIPEXTRACTOR {
 public:
  ZIPEXTRACTOR(ZIPARCHIVE& archive, ZIPTARGET& target) : archive_(archive), target_(target) {}
  // On: once entries are asked for one after another, the following ones are decoded ahead
  // on a second thread while these are written, and their files are made ahead where the
  // target can (same files, same results and messages).
  void SetPrefetch(bool on) { prefetchAllowed_ = on; }
  // Asked on the caller's thread whether the file of entry `index` may be made before its
  // turn; false leaves it to be made in turn (the owner's own checks may need it missing).
  typedef bool (*AHEADFILTER)(void* context, size_t index);
  void SetAheadFilter(AHEADFILTER filter, void* context) {
    aheadFilter_ = filter;
    aheadContext_ = context;
  }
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
  // Creates those of an entry's `folders` (outermost first, as FullPath gives them) that are
  // not known to exist.
  bool MakeDirectories(const std::vector<std::string>& folders, std::string* failed);
  std::string Join(const std::string& base, const std::string& component) const;
  int Report(const ZIPENTRY& entry, int result, const char* what);
  // Entry `index` decoded ahead, or null; starts the prefetch when entries come in order.
  std::unique_ptr<ZIPDECODED> Ahead(size_t index, bool inOrder);
  // Names the files of the entries after `index` to the target to be made ahead (not one of
  // the `current` entry's name); when the entries do not come forward, the files made ahead
  // are removed instead.
  void PlanFiles(size_t index, bool forward, const std::string& current);
  // The full path of `path` below the destination, and the folders on the way to it.
  std::string FullPath(const ZIPPATH& path, std::vector<std::string>* folders) const;
  // Whether entry `index` shares a name with another entry as file and folder, or as two files
  // (a file "def" and "def/foo"): such files are made in turn only, so that the entries' order
  // alone decides which of them wins, never the thread that makes files ahead.
  bool Contested(size_t index);
  // A path with its ASCII letters in lower case: equal for every spelling the file system takes
  // for one name.
  static std::string FoldedName(const std::string& path);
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
  AHEADFILTER aheadFilter_ = nullptr;
  void* aheadContext_ = nullptr;
  size_t plannedTo_ = 0;  // the last entry whose file was considered for making ahead
  // Contested entries for the current destination, found once when files are first planned.
  std::vector<bool> contested_;
  // Last member: stopped before anything it reads goes.
  std::unique_ptr<ZIPPREFETCH> prefetch_;
};
