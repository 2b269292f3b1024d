// ZIPSOURCE: random access to the bytes of an archive, from a file or from memory, so that
// the parser and the decoders never depend on where the archive lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class ZIPSOURCE {
 public:
  virtual ~ZIPSOURCE() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to `length` bytes from `offset`; fewer at the end of the data or on a read error.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t length) = 0;
  // Another reader of the same bytes, with a position of its own (for another thread); null
  // when there cannot be one.
  virtual std::unique_ptr<ZIPSOURCE> Reopen() const { return nullptr; }
};

// An archive held in the caller's buffer, which must outlive the source.
class ZIPMEMORYSOURCE : public ZIPSOURCE {
 public:
  ZIPMEMORYSOURCE(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t length) override;
  std::unique_ptr<ZIPSOURCE> Reopen() const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// An archive file read through the C runtime, unbuffered (every read is a block of its own).
class ZIPFILESOURCE : public ZIPSOURCE {
 public:
  ZIPFILESOURCE() = default;
  ~ZIPFILESOURCE() override;
  ZIPFILESOURCE(const ZIPFILESOURCE&) = delete;
  ZIPFILESOURCE& operator=(const ZIPFILESOURCE&) = delete;
  // False when the file cannot be opened for reading or is not a regular file.
  bool Open(const char* path);
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t length) override;
  std::unique_ptr<ZIPSOURCE> Reopen() const override;

 private:
  std::string path_;
  FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};
