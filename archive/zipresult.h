// Result codes of the archive reader: 0 is success, every other value a failure or a skip.
// Callers only distinguish 0 from the rest; the values say what went wrong, for the messages.
#pragma once

enum ZIPRESULT {
  ZIP_OK = 0,
  ZIP_BADDATA = 2,      // invalid compressed data, CRC or size mismatch, bad local header
  ZIP_BADARCHIVE = 3,   // no end record, broken central directory, multi-disk archive
  ZIP_NOMEMORY = 5,     // a method's tables could not be allocated
  ZIP_NOTFOUND = 9,     // the archive does not exist
  ZIP_USAGE = 10,       // an argument vector the reader does not know
  ZIP_NOMATCH = 11,     // no entry matches the pattern
  ZIP_REFUSED = 12,     // the entry's path would leave the destination directory
  ZIP_CREATEFAILED = 13,// a directory or file could not be created
  ZIP_WRITEFAILED = 50, // writing the output failed (disk full)
  ZIP_UNSUPPORTED = 81, // compression method, version needed, ZIP64 entry or archive not supported
  ZIP_ENCRYPTED = 82,   // encrypted entry
};

// The more severe of two results, so that a run reports its worst failure.
inline int ZipWorse(int a, int b) { return b > a ? b : a; }
