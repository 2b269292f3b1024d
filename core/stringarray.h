// STRINGARRAY: the DYNARRAY of texts used for arguments, directory listings, the lines of a
// text file and fields split from one text.
#pragma once

#include "core/dynarray.h"

class STRINGARRAY : public DYNARRAY {
 public:
  explicit STRINGARRAY(int initialCapacity = 64);
  // Splits `source` at every character of `separators`; empty fields are kept.
  STRINGARRAY(const STRING& source, const char* separators, int initialCapacity = 64);

  // With flag 0x1 numeric, with 0x10 case-insensitive, otherwise exact comparison.
  int Compare(const STRING* a, const STRING* b, int flags) override;

  // Appends the lines of a text file; returns the number read (0 when it cannot be opened).
  int Load(const STRING& path, bool unescape);
};
