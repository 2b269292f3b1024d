#include "archive/zipsource.h"

#include <sys/stat.h>

#include <cstring>

namespace {
// 64-bit positioning under both C runtimes (32-bit builds included).
int Seek64(FILE* f, uint64_t offset) {
#if defined(_WIN32)
  return _fseeki64(f, (long long)offset, SEEK_SET);
#else
  return fseeko(f, (off_t)offset, SEEK_SET);
#endif
}
}  // namespace

size_t ZIPMEMORYSOURCE::ReadAt(uint64_t offset, void* buffer, size_t length) {
  if (offset >= size_ || length == 0) return 0;
  size_t n = size_ - (size_t)offset;
  if (n > length) n = length;
  memcpy(buffer, data_ + offset, n);
  return n;
}

std::unique_ptr<ZIPSOURCE> ZIPMEMORYSOURCE::Reopen() const {
  return std::unique_ptr<ZIPSOURCE>(new ZIPMEMORYSOURCE(data_, size_));
}

std::unique_ptr<ZIPSOURCE> ZIPFILESOURCE::Reopen() const {
  std::unique_ptr<ZIPFILESOURCE> again(new ZIPFILESOURCE);
  // The same file only: one of another size under the name since is no reader of this archive.
  if (!file_ || !again->Open(path_.c_str()) || again->Size() != size_) return nullptr;
  return std::unique_ptr<ZIPSOURCE>(again.release());
}

ZIPFILESOURCE::~ZIPFILESOURCE() {
  if (file_) fclose(file_);
}

bool ZIPFILESOURCE::Open(const char* path) {
  if (file_) fclose(file_);
  file_ = nullptr;
  size_ = position_ = 0;
  if (!path || !*path) return false;
#if defined(_WIN32)
  struct _stati64 st;
  if (_stati64(path, &st) != 0 || !(st.st_mode & _S_IFREG)) return false;
#else
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
#endif
  file_ = fopen(path, "rb");
  if (!file_) return false;
  setvbuf(file_, nullptr, _IONBF, 0);
  size_ = (uint64_t)st.st_size;
  path_ = path;
  return true;
}

size_t ZIPFILESOURCE::ReadAt(uint64_t offset, void* buffer, size_t length) {
  if (!file_ || offset >= size_ || length == 0) return 0;
  if (offset != position_) {
    if (Seek64(file_, offset) != 0) {
      position_ = UINT64_MAX;
      return 0;
    }
    position_ = offset;
  }
  size_t n = fread(buffer, 1, length, file_);
  position_ += n;
  if (n < length) {
    // A short read leaves the stream at end-of-file or in error: make the next read seek.
    clearerr(file_);
    position_ = UINT64_MAX;
  }
  return n;
}
