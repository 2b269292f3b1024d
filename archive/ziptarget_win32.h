// ZIPWIN32TARGET: the reader's target on the Windows file system (ANSI interface): directories,
// the output file with its MS-DOS time and attributes, and the volume's file system name.
#pragma once

#include <windows.h>

#include <memory>

#include "archive/zipcreateahead.h"
#include "archive/ziptarget.h"

class ZIPWIN32TARGET : public ZIPTARGET {
 public:
  ~ZIPWIN32TARGET() override;
  char Separator() const override { return '\\'; }
  std::string FileSystemName(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  bool OpenOutput(const std::string& path) override;
  bool Write(const void* data, size_t length) override;
  bool CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) override;
  void Message(bool error, const char* text) override;
  bool CanCreateAhead() const override { return true; }
  void CreateAhead(const std::string& path, const std::vector<std::string>& folders) override;
  bool OpenAhead(const std::string& path) override;
  void DiscardAhead() override;

  static bool IsFolder(const std::string& path);
  // Makes the folder `path` or finds one there, without logging; false with the error of the
  // making when neither.
  static bool MakeFolder(const std::string& path, DWORD* error);
  // The root of the volume that holds `path`: "C:\", "\\server\share\", or the current
  // directory's root (empty) for a relative path.
  static std::string VolumeRoot(const std::string& path);

  // False keeps listing lines off the standard output (errors are always written and logged).
  bool printListing = true;
  // The system's error code of the last directory, open, write or close that failed (0: none
  // since ClearError), so that a caller can tell a file in use from a full disk.
  DWORD LastError() const { return lastError_; }
  void ClearError() { lastError_ = 0; }

 private:
  // Keeps the system's error code of a failure, for LastError.
  void Failed(DWORD error) { lastError_ = error; }
  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::string path_;
  DWORD lastError_ = 0;
  // Volumes do not change during an extraction: the last root asked about and its answer.
  bool haveRoot_ = false;
  std::string lastRoot_, lastFileSystem_;
  // Made at the first file named ahead.
  std::unique_ptr<ZIPCREATEAHEAD> ahead_;
};
