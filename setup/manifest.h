// MANIFEST: the list of a distribution folder's files with their sizes and SHA-256 hashes, the
// product and version, and an optional signature (setup.sig). Plain text over byte buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The manifest's own file name in the distribution folder.
extern const char kManifestName[];

struct MANIFESTFILE {
  std::string name;  // a plain file name of the folder, as listed there
  uint64_t size = 0;
  uint8_t sha256[32] = {};
};

struct MANIFEST {
  std::string product;
  std::string version;
  std::vector<MANIFESTFILE> files;
  std::vector<uint8_t> signature;  // empty when unsigned
  size_t signedLength = 0;         // the signature covers the text's first signedLength bytes

  // Reads `text` (the whole of setup.sig); false with `problem` ("line 3: ...") when any line
  // is not of the format: the manifest is then refused as a whole.
  bool Parse(const uint8_t* text, size_t length, std::string* problem);
  // The text without the signature line: what is signed.
  std::string Body() const;
  // The signature line that follows the body.
  static std::string SignatureLine(const std::vector<uint8_t>& signature);
  // The entry of `name` (letter case ignored, as the file system does), or null.
  const MANIFESTFILE* Find(const std::string& name) const;
};

// Largest size a listed file may have (what a signed 64-bit file offset holds).
const uint64_t kManifestMaxSize = 0x7FFFFFFFFFFFFFFFull;
// Largest setup.sig that is read at all.
const size_t kManifestMaxLength = 4u << 20;

// A name that means exactly one file of the folder itself: no path, drive, stream or device,
// no "." or "..", no trailing dot or blank (which Windows drops), no character Windows forbids.
bool IsPlainFileName(const std::string& name);
// Whether two names mean the same file on Windows (ASCII letters compared without case).
bool SameFileName(const std::string& a, const std::string& b);
// Lower-case hex of `length` bytes.
std::string HexText(const uint8_t* data, size_t length);
