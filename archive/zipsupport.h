// What this reader can extract, told in words a maker can act on: the compression method by its
// name in the ZIP format's tables, encryption, ZIP64 and the version needed to extract.
#pragma once

#include <string>

struct ZIPENTRY;

// "Deflate64", "BZip2", "LZMA", ...; "method N" for a number the format does not name.
std::string ZipMethodName(int method);
// ZIP_OK when the reader can extract `entry`; otherwise ZIP_UNSUPPORTED or ZIP_ENCRYPTED and, in
// `why`, what it needs ("compressed with BZip2 (method 12)", "encrypted", ...).
int ZipEntrySupport(const ZIPENTRY& entry, std::string* why);
