#include "archive/zipsupport.h"

#include "archive/ziparchive.h"
#include "archive/zipresult.h"

namespace {

bool IsKnownMethod(int method) { return (method >= 0 && method <= 6) || method == 8; }

// The AE-x marker of WinZip's AES encryption, which takes the place of the real method.
const int kAesMethod = 99;

}  // namespace

std::string ZipMethodName(int method) {
  switch (method) {
    case 0: return "Store";
    case 1: return "Shrink";
    case 2: case 3: case 4: case 5: return "Reduce";
    case 6: return "Implode";
    case 7: return "Tokenize";
    case 8: return "Deflate";
    case 9: return "Deflate64";
    case 10: return "PKWARE DCL Implode";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 16: return "IBM z/OS CMPSC";
    case 18: return "IBM TERSE";
    case 19: return "IBM LZ77 z";
    case 20: case 93: return "Zstandard";
    case 94: return "MP3";
    case 95: return "XZ";
    case 96: return "JPEG";
    case 97: return "WavPack";
    case 98: return "PPMd";
    case kAesMethod: return "AES encryption";
  }
  return "method " + std::to_string(method);
}

int ZipEntrySupport(const ZIPENTRY& e, std::string* why) {
  // Encryption first: an AES entry also names a method and a newer version.
  if ((e.flags & 1) || e.method == kAesMethod) {
    *why = e.method == kAesMethod ? "encrypted (AES)" : "encrypted";
    return ZIP_ENCRYPTED;
  }
  if (!IsKnownMethod(e.method)) {
    *why = "compressed with " + ZipMethodName(e.method) + " (method " + std::to_string(e.method) + ")";
    return ZIP_UNSUPPORTED;
  }
  if (e.zip64) {
    *why = "a ZIP64 entry (4 GB or larger, or beyond 4 GB in the archive)";
    return ZIP_UNSUPPORTED;
  }
  int version = e.versionNeeded & 0xFF;
  if (version > 20) {
    *why = "needs version " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
           " of the ZIP format to extract (this reader has 2.0)";
    return ZIP_UNSUPPORTED;
  }
  why->clear();
  return ZIP_OK;
}
