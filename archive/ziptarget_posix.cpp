#include "archive/ziptarget_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <cstdio>
#include <ctime>

#include "archive/zipreader.h"

ZIPPOSIXTARGET::~ZIPPOSIXTARGET() {
  if (fd_ >= 0) close(fd_);
}

std::string ZIPPOSIXTARGET::FileSystemName(const std::string& path) {
#if defined(__linux__)
  struct statfs fs;
  if (statfs(path.c_str(), &fs) == 0 && fs.f_type == 0x4d44) return "FAT";  // MSDOS_SUPER_MAGIC
#endif
  (void)path;
  return "";
}

bool ZIPPOSIXTARGET::DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ZIPPOSIXTARGET::MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  return errno == EEXIST && DirectoryExists(path);
}

bool ZIPPOSIXTARGET::OpenOutput(const std::string& path) {
  if (fd_ >= 0) close(fd_);
  // Never through a symbolic link: the file must be the one below the destination.
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  path_ = path;
  return fd_ >= 0;
}

bool ZIPPOSIXTARGET::Write(const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length) {
    ssize_t n = write(fd_, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= (size_t)n;
  }
  return true;
}

bool ZIPPOSIXTARGET::CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) {
  (void)attributes;  // POSIX has no hidden, system or archive bits
  if (fd_ < 0) return false;
  struct tm t = {};
  t.tm_year = 80 + (dosDate >> 9);
  t.tm_mon = ((dosDate >> 5) & 15) - 1;
  t.tm_mday = dosDate & 31;
  t.tm_hour = dosTime >> 11;
  t.tm_min = (dosTime >> 5) & 63;
  t.tm_sec = (dosTime & 31) * 2;
  t.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&t);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  futimens(fd_, times);
  bool ok = close(fd_) == 0;
  fd_ = -1;
  return ok;
}

void ZIPPOSIXTARGET::Message(bool error, const char* text) {
  FILE* f = error ? stderr : stdout;
  fputs(text, f);
  fputc('\n', f);
}

int ZipReaderMain(int argc, char** argv) {
  ZIPPOSIXTARGET target;
  return ZipReaderRun(argc, argv, target, gZipListing, true);
}
