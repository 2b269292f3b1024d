// UNZIPPER: the copy step's view of one payload archive: lists it once, hands out its entries
// with their sizes, and extracts single entries after the protected and ask-before lists agree.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>

#include "core/strings.h"

class ZIPARCHIVE;
class ZIPEXTRACTOR;
class ZIPWIN32TARGET;

class UNZIPPER {
 public:
  // Asked with the target path before an entry is written (not for entries left alone),
  // possibly already a few entries ahead, before its file is made ahead; false makes the
  // extraction of that entry fail without touching the target.
  typedef bool (*GUARD)(void* context, const char* targetPath);

  // Lists the archive into the process-wide listing table (asserting that listing worked).
  // Both lists are "|"-separated; "\" in them is taken as "/", as in archive names.
  UNZIPPER(const char* archiveName, const char* askList, const char* protectedList);
  ~UNZIPPER();
  UNZIPPER(const UNZIPPER&) = delete;
  UNZIPPER& operator=(const UNZIPPER&) = delete;

  // The first entry's name into `name` (at least 260 characters) and its size; rewinds.
  int First(char* name);
  // The entry at the cursor and its size, advancing; an empty name after the last entry.
  int Next(char* name);
  // Sum of the uncompressed sizes of the listing.
  int Total() const;
  // The name of the entry at `index` of the listing into `name` (at least 260 characters) and
  // its size; an empty name past the last entry. The cursor stays.
  int Entry(int index, char* name) const;
  // The name an entry is written under below `destination`: its path as the extractor maps it
  // for that volume (on FAT blanks become "_", ...), "/"-separated, a trailing "/" for a folder.
  // A null STRING, with the reason in `why`, for an entry that is refused: its name would leave
  // the destination. Judged from the name and the volume alone; nothing is made or changed.
  STRING WrittenName(const char* entry, const char* destination, const char** why = nullptr);
  // Where Extract writes the entry of written name `written` below `destination` (the path the
  // guard is asked about).
  static STRING TargetPath(const STRING& destination, const STRING& written);
  // Whether an item of a protected list ("|"-separated, each `pattern;display name`, "*" and "?"
  // as wildcards, "\" as "/", letter case ignored) names `entry`; the item into `item`.
  static bool ListProtects(const STRING& protectedList, const STRING& entry, STRING* item = nullptr);
  // Extracts `entryName` below `destination`. True when extracted or deliberately left alone
  // (protected, or the user said No); `proceeded` gets 1 when extraction ran, 0 otherwise. A
  // refused entry (see WrittenName) fails with `proceeded` 0 before any file is touched.
  bool Extract(const char* entryName, const char* destination, int* proceeded);
  // What the last Extract that failed ran into: the reader's result code (ZIPRESULT) and the
  // system's error code of the file operation that failed (0 when none did).
  int LastResult() const { return lastResult_; }
  unsigned long LastSystemError() const { return lastSystemError_; }
  void SetGuard(GUARD guard, void* context) {
    guard_ = guard;
    guardContext_ = context;
  }

 private:
  // The lists name an entry by its name in the archive or by the name it is written under.
  bool IsProtected(const STRING& entry, const STRING& written, const STRING& destination) const;
  // Whether `item` of the protected list names `entry`.
  static bool Protects(const STRING& item, const STRING& entry);
  // Whether `item` of the ask list names `entry`.
  static bool AsksAbout(const STRING& item, const STRING& entry);
  // The extractor's question whether an entry's file may be made before its turn.
  static bool MayMakeAhead(void* context, size_t index);
  bool AskOverwrite(const STRING& entry, const STRING& written, const STRING& destination) const;
  static void CreateAncestors(const STRING& destination, ZIPWIN32TARGET& target);

  char archiveName_[260];
  STRING askList_;
  STRING protectedList_;
  int cursor_ = 0;
  // The archive stays open, so each extraction finds its entry without a new scan.
  std::unique_ptr<ZIPARCHIVE> archive_;
  std::unique_ptr<ZIPWIN32TARGET> target_;
  std::unique_ptr<ZIPEXTRACTOR> extractor_;
  bool opened_ = false;
  // The destination of the last successful extraction: it exists, no need to ask again.
  STRING knownDestination_;
  // The destination of the extraction in progress.
  STRING destination_;
  // Target paths the guard allowed ahead, before their files were made: not asked again.
  std::unordered_set<std::string> guardedAhead_;
  GUARD guard_ = nullptr;
  void* guardContext_ = nullptr;
  int lastResult_ = 0;
  unsigned long lastSystemError_ = 0;
};
