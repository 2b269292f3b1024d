// ZIPPOSIXTARGET: the reader's target on a POSIX file system, for the native twin of the
// command-line tool and the native tests and benchmarks.
#pragma once

#include "archive/ziptarget.h"

class ZIPPOSIXTARGET : public ZIPTARGET {
 public:
  ~ZIPPOSIXTARGET() override;
  char Separator() const override { return '/'; }
  std::string FileSystemName(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  bool OpenOutput(const std::string& path) override;
  bool Write(const void* data, size_t length) override;
  bool CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) override;
  void Message(bool error, const char* text) override;

 private:
  int fd_ = -1;
  std::string path_;
};
