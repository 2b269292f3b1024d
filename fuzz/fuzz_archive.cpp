// libFuzzer target: any bytes as an archive, listed and fully extracted into memory, with a
// pattern and names taken from the input. Nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>

#include "archive/ziparchive.h"
#include "archive/zipextract.h"
#include "archive/zipmatch.h"
#include "archive/zipreader.h"
#include "archive/ziptarget_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZIPMEMORYSOURCE source(data, size);
  ZIPARCHIVE archive;
  if (archive.Open(&source) != 0) return 0;
  ZIPMEMORYTARGET target;
  target.keepLimit = 4096;
  target.writeLimit = 64u << 20;
  target.fileSystem = (size & 1) ? "FAT32" : "NTFS";
  ZIPLISTING listing;
  ZipList(archive, target, listing);
  ZIPEXTRACTOR extractor(archive, target);
  if (extractor.SetDestination("out") != 0) return 0;
  for (size_t i = 0; i < archive.Count(); i++) {
    extractor.ExtractEntry(i);
    // Entry names also serve as patterns against each other.
    const ZIPENTRY& e = archive.Entry(i);
    ZipMatch(e.name.c_str(), archive.Entry(0).name.c_str(), e.lowerCase);
  }
  if (archive.Count()) extractor.ExtractNamed(archive.Entry(archive.Count() - 1).name.c_str());
  // Nothing lands outside the destination.
  for (const auto& f : target.files)
    if (f.first.compare(0, 4, "out/") != 0) __builtin_trap();
  return 0;
}
