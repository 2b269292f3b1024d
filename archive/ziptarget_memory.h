// ZIPMEMORYTARGET: a file system in memory for tests and fuzzing: it records directories,
// files with their contents, times and attributes, and the messages, and can pose as FAT.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/ziptarget.h"

class ZIPMEMORYTARGET : public ZIPTARGET {
 public:
  struct FILEDATA {
    std::string data;
    uint16_t dosDate = 0, dosTime = 0;
    unsigned attributes = 0;
    bool closed = false;
  };
  // What FileSystemName reports ("NTFS" unless set).
  std::string fileSystem = "NTFS";
  // Contents beyond this many bytes per file are counted but not kept (fuzzing).
  size_t keepLimit = SIZE_MAX;
  std::set<std::string> directories{"."};
  std::map<std::string, FILEDATA> files;
  std::vector<std::string> messages;
  uint64_t bytesWritten = 0;
  bool failWrites = false;  // simulates a full disk
  uint64_t writeLimit = UINT64_MAX;  // the disk is full once this many bytes were written

  char Separator() const override { return '/'; }
  std::string FileSystemName(const std::string&) override { return fileSystem; }
  bool DirectoryExists(const std::string& path) override { return directories.count(path) != 0; }
  bool MakeDirectory(const std::string& path) override;
  bool OpenOutput(const std::string& path) override;
  bool Write(const void* data, size_t length) override;
  bool CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) override;
  void Message(bool, const char* text) override { messages.push_back(text); }
  // Every message joined by line feeds, for test failure output.
  std::string AllMessages() const;

 private:
  FILEDATA* current_ = nullptr;
};
