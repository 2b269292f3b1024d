#include "archive/zipreader.h"

#include <cstdio>
#include <cstring>

#include "archive/ziparchive.h"
#include "archive/zipextract.h"
#include "archive/zipresult.h"

ZIPLISTING gZipListing;

namespace {

const char* MethodName(int method) {
  static const char* const kNames[] = {"Stored", "Shrunk", "Reduce1", "Reduce2", "Reduce3",
                                       "Reduce4", "Implode", "Token", "Defl", "Defl64"};
  return method >= 0 && method <= 9 ? kNames[method] : "Unk";
}

int Percent(uint64_t compressed, uint64_t size) {
  if (size == 0 || compressed >= size) return 0;
  return (int)((size - compressed) * 100 / size);
}

}  // namespace

void ZipList(ZIPARCHIVE& archive, ZIPTARGET& target, ZIPLISTING& listing) {
  listing.Clear();
  listing.names.reserve(archive.Count());
  listing.sizes.reserve(archive.Count());
  char line[400];
  target.Message(false, ("Archive:  " + archive.Path()).c_str());
  target.Message(false, " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name");
  target.Message(false, "--------  ------  ------- ---- ---------- ----- --------  ----");
  uint64_t compressed = 0;
  for (size_t i = 0; i < archive.Count(); i++) {
    const ZIPENTRY& e = archive.Entry(i);
    listing.names.push_back(e.name);
    listing.sizes.push_back(e.uncompressedSize);
    listing.total += e.uncompressedSize;
    compressed += e.compressedSize;
    snprintf(line, sizeof line, "%8lu  %-7s%8lu %3d%% %04d-%02d-%02d %02d:%02d %08lx  %s",
             (unsigned long)e.uncompressedSize, MethodName(e.method), (unsigned long)e.compressedSize,
             Percent(e.compressedSize, e.uncompressedSize), 1980 + (e.dosDate >> 9),
             (e.dosDate >> 5) & 15, e.dosDate & 31, e.dosTime >> 11, (e.dosTime >> 5) & 63,
             (unsigned long)e.crc, e.name.c_str());
    target.Message(false, line);
  }
  target.Message(false, "--------          -------  ---                            -------");
  snprintf(line, sizeof line, "%8llu         %8llu %3d%%                            %lu file%s",
           (unsigned long long)listing.total, (unsigned long long)compressed,
           Percent(compressed, listing.total), (unsigned long)archive.Count(),
           archive.Count() == 1 ? "" : "s");
  target.Message(false, line);
}

int ZipReaderRun(int argc, char** argv, ZIPTARGET& target, ZIPLISTING& listing, bool prefetch) {
  bool list = argc == 3 && strcmp(argv[1], "-v") == 0;
  bool extract = argc == 6 && strcmp(argv[1], "-qq") == 0 && strcmp(argv[4], "-d") == 0;
  if (!list && !extract) {
    target.Message(true, "usage: unzip -v archive | unzip -qq archive pattern -d directory");
    return ZIP_USAGE;
  }
  if (list) listing.Clear();
  ZIPARCHIVE archive;
  int rc = archive.Open(argv[2]);
  if (rc != ZIP_OK) {
    target.Message(true, ("error: " + std::string(argv[2]) + ": " + archive.Error()).c_str());
    return rc;
  }
  if (list) {
    ZipList(archive, target, listing);
    return ZIP_OK;
  }
  ZIPEXTRACTOR extractor(archive, target);
  extractor.SetPrefetch(prefetch);
  rc = extractor.SetDestination(argv[5]);
  if (rc != ZIP_OK) return rc;
  return extractor.ExtractMatching(argv[3]);
}
