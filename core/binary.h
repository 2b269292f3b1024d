// BINARY: a STRING used as a byte buffer, with whole-file load and save and the
// hexadecimal, Base64 and backslash-escape encodings of the library.
#pragma once

#include "core/strings.h"

class BINARY : public STRING {
 public:
  BINARY() = default;
  BINARY(const STRING& s) : STRING(s) {}
  BINARY(const char* bytes, int length) : STRING(bytes, length, 0) {}

  // Decodes \0 \\ \n \r \t \z and \xHH; other escapes stay with `keep`, else assert.
  STRING Unescape(bool keep) const;
};
