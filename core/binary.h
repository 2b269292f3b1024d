// BINARY: a STRING used as a byte buffer, with whole-file load and save and the
// hexadecimal, Base64 and backslash-escape encodings of the library.
#pragma once

#include "core/strings.h"

class BINARY : public STRING {
 public:
  BINARY() = default;
  BINARY(const STRING& s) : STRING(s) {}
  BINARY(const char* bytes, int length) : STRING(bytes, length, 0) {}

  // Replaces the content with the whole file; "r" translates line ends, "rb" keeps the bytes.
  // On failure the content is unchanged.
  bool Load(const STRING& path, const char* mode);
  // Writes all bytes ("w" or "wb"), flushed and committed; a null string gives an empty file.
  bool Save(const STRING& path, const char* mode) const;

  // Two lower-case digits per byte, no separators.
  STRING ToHex() const;
  // One byte per pair of digits; an odd last digit is ignored, a non-hex digit counts as 0.
  BINARY FromHex() const;
  // Standard alphabet with "=" padding; with `lineBreaks` lines of 76 characters, each
  // followed by CR LF.
  STRING ToBase64(bool lineBreaks) const;
  // Skips characters outside the alphabet; stops after "="; an incomplete group gives nothing.
  BINARY FromBase64() const;

  // Decodes \0 \\ \n \r \t \z and \xHH; other escapes stay with `keep`, else assert.
  STRING Unescape(bool keep) const;

  // True when every character is a hexadecimal digit (an empty text is true).
  static bool IsHexText(const STRING& text);
};
