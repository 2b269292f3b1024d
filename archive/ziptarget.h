// ZIPTARGET: what the reader needs from the place it extracts to (directories, one output
// file at a time, the volume's file system) and where its messages go. The Windows file
// system in the product; a POSIX tree or memory in the native tools, tests and fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/zipstreams.h"

// MS-DOS attribute bits the reader hands on.
enum {
  ZIPATTR_READONLY = 0x01,
  ZIPATTR_HIDDEN = 0x02,
  ZIPATTR_SYSTEM = 0x04,
  ZIPATTR_ARCHIVE = 0x20,
};

class ZIPTARGET : public ZIPSINK {
 public:
  // The separator that joins the destination and the entry's path components.
  virtual char Separator() const = 0;
  // The file system of the volume holding `path` ("FAT32", "NTFS"...); empty when unknown.
  virtual std::string FileSystemName(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Creates one directory whose parent exists; true when it exists afterwards.
  virtual bool MakeDirectory(const std::string& path) = 0;
  // Opens the one output file, replacing an existing file of that name.
  virtual bool OpenOutput(const std::string& path) = 0;
  // Write (from ZIPSINK) appends to the output file.
  // Closes the output file and sets its last-write time from the MS-DOS date and time (local
  // time) and its MS-DOS attributes; false when closing failed.
  virtual bool CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) = 0;
  // One message line (without line end); `error` tells failures from the listing.
  virtual void Message(bool error, const char* text) = 0;

  // Files made ahead of their turn on a thread of the target's own, so that making one file
  // overlaps writing the one before; only new files, never one that exists. `CreateAhead`
  // names the next file to be written (after those named before) with its folders, outermost
  // first; `OpenAhead` makes the file made for `path` the output file, removing those named
  // before it and not opened; `DiscardAhead` removes every file made ahead and not opened.
  // A target that cannot do it says so and ignores the rest.
  virtual bool CanCreateAhead() const { return false; }
  virtual void CreateAhead(const std::string& /*path*/, const std::vector<std::string>& /*folders*/) {}
  virtual bool OpenAhead(const std::string& /*path*/) { return false; }
  virtual void DiscardAhead() {}
};
