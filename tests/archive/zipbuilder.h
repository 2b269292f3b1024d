// ZIPBUILDER: writes ZIP archives byte by byte for the tests, with every field under the
// test's control, so that real, odd and hostile archives can be made from a few lines.
#pragma once

#include <cstdint>
#include <string>
#include <deque>

struct ZIPBUILDENTRY {
  std::string name;
  std::string data;        // uncompressed content
  int method = 0;          // 0 stored, 8 deflated (by zlib); others need `compressed`
  bool haveCompressed = false;
  std::string compressed;  // used as is when haveCompressed
  uint8_t host = 3;        // Unix
  uint16_t versionNeeded = 20;
  uint16_t flags = 0;
  uint16_t dosTime = 0x6000, dosDate = 0x5A21;  // 12:00:00, 2025-01-01
  uint32_t externalAttributes = 0;
  // Overrides of the central directory values (the local header keeps the true ones unless
  // localSame is set, when both carry the override).
  bool overrideCrc = false;
  uint32_t crc = 0;
  bool overrideSize = false;
  uint32_t uncompressedSize = 0;
  bool overrideCompressedSize = false;
  uint32_t compressedSize = 0;
  bool localSame = true;
  bool localZip64Sizes = false;  // local sizes 0xFFFFFFFF, without the ZIP64 field that must follow
  int localMethod = -1;      // a different method in the local header when >= 0
  bool badLocalSignature = false;
  bool shareLocalWithPrevious = false;  // central entry points at the previous local header
};

class ZIPBUILDER {
 public:
  std::deque<ZIPBUILDENTRY> entries;  // a deque: references from Add stay valid
  std::string prefix;       // data in front of the archive (a program stub)
  std::string comment;      // archive comment
  bool adjustOffsets = false;  // offsets counted from the file start (as "zip -A" does)
  uint16_t diskNumber = 0;

  ZIPBUILDENTRY& Add(const std::string& name, const std::string& data, int method = 0);
  std::string Build() const;
  // Writes Build() to a file; false on failure.
  bool Save(const std::string& path) const;
};

// Raw deflate of `data` (zlib, no header), for tests that need compressed data; the further
// arguments are zlib's deflateInit2 settings (window bits as a positive number, strategy 0 the
// default).
std::string DeflateRaw(const std::string& data, int level = 6, int windowBits = 15, int memLevel = 8,
                       int strategy = 0);
uint32_t Crc32Of(const std::string& data);
