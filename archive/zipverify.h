// ZipVerify: a full decode of an archive without writing anything, so that a damaged payload is
// found before an installation begins: every entry's data, size and CRC, and what the reader
// cannot extract at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ZIPARCHIVE;

struct ZIPFAULT {
  size_t index;        // the entry in directory order
  int result;          // the extraction's result code (ZIPRESULT)
  std::string reason;  // the reader's words for it
};

// Decodes every entry of the opened `archive` as an extraction would, into memory that keeps
// nothing; the entries that fail, in directory order (none for a sound archive).
std::vector<ZIPFAULT> ZipVerify(ZIPARCHIVE& archive);
