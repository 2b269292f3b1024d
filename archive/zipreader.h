// The archive reader's entry point, driven by an argument vector like a command-line tool,
// and the listing table that its "-v" mode fills for the extraction wrapper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ziptarget.h"

// Names (in central directory order) and uncompressed sizes of the last listed archive.
// It grows with the archive: there is no limit on the number of entries.
struct ZIPLISTING {
  std::vector<std::string> names;
  std::vector<uint32_t> sizes;
  uint64_t total = 0;
  void Clear() {
    names.clear();
    sizes.clear();
    total = 0;
  }
};

// The process-wide listing table.
extern ZIPLISTING gZipListing;

// The two vectors: "unzip" "-v" archive (lists into `listing`), and "unzip" "-qq" archive
// pattern "-d" directory (extracts the matching entries). Result 0 on success. `prefetch`
// decodes ahead on a second thread (the programs; tests and fuzzing stay on one thread).
int ZipReaderRun(int argc, char** argv, ZIPTARGET& target, ZIPLISTING& listing, bool prefetch = false);

// The same with the platform's file system and gZipListing (defined per platform).
int ZipReaderMain(int argc, char** argv);

// Prints the verbose listing of an open archive through `target` and fills `listing`.
class ZIPARCHIVE;
void ZipList(ZIPARCHIVE& archive, ZIPTARGET& target, ZIPLISTING& listing);
