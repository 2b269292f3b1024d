// Decodes every entry of an archive through the reader's extraction path (local header, name
// mapping, method, CRC) and writes the data to standard output, as "unzip -p" does; or, with a
// count and a folder, extracts the first entries there one by name per call, as UNZIPPER does.
//   zip_decode_bench archive.zip > /dev/null     (the figures go to standard error)
//   zip_decode_bench archive.zip count folder
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "archive/ziparchive.h"
#include "archive/zipextract.h"
#include "archive/ziptarget.h"
#include "archive/ziptarget_posix.h"

namespace {
// Every directory exists, every file is standard output.
class STDOUTTARGET : public ZIPTARGET {
 public:
  uint64_t bytes = 0;
  char Separator() const override { return '/'; }
  std::string FileSystemName(const std::string&) override { return ""; }
  bool DirectoryExists(const std::string&) override { return true; }
  bool MakeDirectory(const std::string&) override { return true; }
  bool OpenOutput(const std::string&) override { return true; }
  bool Write(const void* data, size_t length) override {
    bytes += length;
    const char* p = static_cast<const char*>(data);
    while (length) {
      ssize_t n = write(1, p, length);
      if (n <= 0) return false;
      p += n;
      length -= (size_t)n;
    }
    return true;
  }
  bool CloseOutput(uint16_t, uint16_t, unsigned) override { return true; }
  void Message(bool, const char* text) override { fprintf(stderr, "%s\n", text); }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    fprintf(stderr, "usage: zip_decode_bench archive.zip > /dev/null | archive.zip count folder\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  ZIPARCHIVE archive;
  int rc = archive.Open(argv[1]);
  if (rc != 0) {
    fprintf(stderr, "%s: %s\n", argv[1], archive.Error().c_str());
    return rc;
  }
  if (argc == 4) {
    size_t count = (size_t)atol(argv[2]);
    ZIPPOSIXTARGET files;
    ZIPEXTRACTOR named(archive, files);
    int failed = 0;
    size_t i = 0;
    for (; i < count && i < archive.Count(); i++)
      if (named.SetDestination(argv[3]) != 0 || named.ExtractNamed(archive.Entry(i).name.c_str()) != 0) failed++;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("entries %zu failed %d extraction %.3f s\n", i, failed, seconds);
    return failed || i < count ? 1 : 0;
  }
  STDOUTTARGET target;
  ZIPEXTRACTOR extractor(archive, target);
  extractor.SetDestination("/");
  int failures = 0;
  for (size_t i = 0; i < archive.Count(); i++)
    if (extractor.ExtractEntry(i) != 0) failures++;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fprintf(stderr, "%zu entries, %.1f MB in %.3f s: %.1f MB/s, %d failures\n", archive.Count(),
          (double)target.bytes / 1e6, seconds, (double)target.bytes / 1e6 / seconds, failures);
  return failures ? 1 : 0;
}
