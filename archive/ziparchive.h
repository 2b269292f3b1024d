// ZIPARCHIVE: an opened ZIP archive: its end record found, its central directory read into
// entries (in directory order), and the local header of any entry checked on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/zipsource.h"

struct ZIPENTRY {
  std::string name;  // "/" separators, at most kMaxName characters, lower case for case-blind hosts
  uint8_t host = 0;  // high byte of "version made by"
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dosTime = 0, dosDate = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0, uncompressedSize = 0;
  uint32_t externalAttributes = 0;
  uint64_t localOffset = 0;  // corrected for data in front of the archive
  uint64_t limit = 0;        // where the next entry's local header (or the directory) begins
  bool lowerCase = false;    // made on a case-insensitive host: patterns match it ignoring case
  bool volumeLabel = false;
  bool zip64 = false;        // a size or offset needs the ZIP64 extension

  bool IsDirectory() const { return !name.empty() && name.back() == '/'; }
};

class ZIPARCHIVE {
 public:
  // Names are cut so that they fit, with their terminator, in the 260-character buffers of callers.
  static constexpr size_t kMaxName = 259;

  ZIPARCHIVE() = default;
  ZIPARCHIVE(const ZIPARCHIVE&) = delete;
  ZIPARCHIVE& operator=(const ZIPARCHIVE&) = delete;

  // Opens the file `name`, or `name` + ".zip" when no file of that name exists.
  int Open(const char* name);
  // Reads an archive from a source the caller keeps alive (tests and fuzzing use memory).
  int Open(ZIPSOURCE* source);
  // Why the last Open or LocateData failed.
  const std::string& Error() const { return error_; }
  // The file name actually opened.
  const std::string& Path() const { return path_; }

  // The archive's comment (from its end record) and where its central directory begins.
  const std::string& Comment() const { return comment_; }
  uint64_t CentralStart() const { return cdStart_; }

  size_t Count() const { return entries_.size(); }
  const ZIPENTRY& Entry(size_t index) const { return entries_[index]; }
  ZIPSOURCE& Source() { return *source_; }

  // Entries whose names equal `name` as the match of entry names decides (ignoring case for
  // entries of case-insensitive hosts), in directory order, found through an index.
  void FindNamed(const char* name, std::vector<size_t>* found) const;

  // Checks the entry's local header against the central directory and the neighbouring
  // entries; on success gives where the compressed data starts.
  int LocateData(size_t index, uint64_t* dataOffset);
  // The same through another reader of this archive, with the failure's text into `error`;
  // touches nothing of the archive object, so another thread may use it meanwhile.
  int LocateData(ZIPSOURCE& source, size_t index, uint64_t* dataOffset, std::string* error) const;

 private:
  int Read();
  int ReadEndRecord(uint64_t* cdStart, uint64_t* cdSize, uint32_t* count);
  void FixLimits(uint64_t cdStart);
  // Sizes from the ZIP64 field of a local header's extra data; false when it is missing.
  static bool LocalZip64Sizes(ZIPSOURCE& source, uint64_t extraOffset, uint16_t extraLength, uint64_t* usize,
                              uint64_t* csize);
  std::unique_ptr<ZIPSOURCE> owned_;
  ZIPSOURCE* source_ = nullptr;
  std::string path_;
  std::string error_;
  std::vector<ZIPENTRY> entries_;
  // Folded name -> first entry; nextSame_ chains entries with the same folded name.
  std::unordered_map<std::string, size_t> byName_;
  std::vector<size_t> nextSame_;
  std::string comment_;
  uint64_t cdStart_ = 0;
  int64_t delta_ = 0;  // where the archive really starts, minus where its offsets assume
};
