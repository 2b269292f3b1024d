// Program files made by the tests: the smallest PE32 program the layout reader accepts, and the
// certificate table a signing tool appends to a program.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline void PePut16(std::string& s, size_t at, uint32_t v) {
  s[at] = (char)v;
  s[at + 1] = (char)(v >> 8);
}
inline void PePut32(std::string& s, size_t at, uint32_t v) {
  PePut16(s, at, v & 0xFFFF);
  PePut16(s, at + 2, v >> 16);
}

// A PE32 program of one section (headers 0x200 bytes, the section's 0x200 bytes behind them);
// with `stringTable` a COFF string table of long section names follows, as strip leaves it.
inline std::string MiniProgram(bool stringTable = false) {
  std::string f(0x400, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  PePut32(f, 0x3C, 0x40);
  memcpy(&f[0x40], "PE\0\0", 4);
  size_t coff = 0x44, optional = coff + 20;
  PePut16(f, coff, 0x14C);
  PePut16(f, coff + 2, 1);     // sections
  PePut16(f, coff + 16, 224);  // optional header size
  PePut16(f, optional, 0x10B);
  PePut32(f, optional + 60, 0x200);  // SizeOfHeaders
  PePut32(f, optional + 92, 16);     // data directories
  size_t section = optional + 224;
  memcpy(&f[section], ".text", 5);
  PePut32(f, section + 16, 0x200);  // raw size
  PePut32(f, section + 20, 0x200);  // raw offset
  if (stringTable) {
    PePut32(f, coff + 8, 0x400);  // PointerToSymbolTable, no symbols
    std::string table("\x1d\0\0\0.eh_frame\0.gnu_debuglink\0", 29);
    f += table;
  }
  return f;
}

// What a signing tool does: pads to eight bytes, appends the certificate table and points the
// security directory at it.
inline std::string Signed(std::string file, const std::string& table) {
  while (file.size() % 8) file += '\0';
  PePut32(file, 0x44 + 20 + 96 + 8 * 4, (uint32_t)file.size());
  PePut32(file, 0x44 + 20 + 96 + 8 * 4 + 4, (uint32_t)table.size());
  return file + table;
}

