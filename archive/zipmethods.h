// The decompression methods of the reader, one file each: every one reads an entry's
// compressed data from a ZIPINPUT and writes exactly the stated size to a ZIPOUTPUT.
#pragma once

#include "archive/zipresult.h"
#include "archive/zipstreams.h"

// Method 0: the data is the file. The compressed and stated sizes must agree.
int ZipCopyStored(ZIPINPUT& input, ZIPOUTPUT& output);
// Method 1: dynamic LZW with partial clearing (unshrink).
int ZipUnshrink(ZIPINPUT& input, ZIPOUTPUT& output);
// Methods 2 to 5: follower-set expansion of a run-length stream; `factor` 1 to 4.
int ZipUnreduce(ZIPINPUT& input, ZIPOUTPUT& output, int factor);
// Method 6: Shannon-Fano coded sliding dictionary; `flags` are the entry's general flags
// (bit 1: 8 KiB dictionary, bit 2: three trees).
int ZipExplode(ZIPINPUT& input, ZIPOUTPUT& output, unsigned flags);
// Method 8: raw deflate (RFC 1951), decoded with fixed memory whatever the entry's size.
int ZipInflate(ZIPINPUT& input, ZIPOUTPUT& output);

// Decodes one entry by method number (ZIP_UNSUPPORTED for the others).
int ZipDecode(int method, unsigned flags, ZIPINPUT& input, ZIPOUTPUT& output);
