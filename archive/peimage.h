// PEIMAGE: where the parts of a Windows program file lie: the end of its image (headers,
// sections, symbols) and the certificate table a signing tool appends. Plain code over bytes.
#pragma once

#include <cstdint>

class ZIPSOURCE;

struct PEIMAGE {
  uint64_t imageEnd = 0;     // the first byte after the headers, sections and symbol table
  uint64_t certOffset = 0;   // the certificate table (0 when the file carries none)
  uint64_t certSize = 0;
  uint64_t certEntry = 0;    // where the certificate table's directory entry lies in the file
  bool pe32plus = false;

  // Reads the layout of the program in `source`; false when it is no PE file or its headers
  // contradict themselves.
  bool Read(ZIPSOURCE& source);
  // Where data appended to the program (an archive) ends: before the certificate table when
  // one closes the file, else the file's end.
  uint64_t AppendedEnd(uint64_t fileSize) const;
};
