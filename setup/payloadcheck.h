// The check of the payload archives before the wizard starts: a missing, foreign or damaged
// archive is found before anything on the machine changes, instead of while copying.
#pragma once

#include "core/strings.h"
#include "setup/folderseal.h"

// The payload archives in the order of installation, relative to the setup folder.
struct PAYLOADARCHIVE {
  const char* name;
  bool required;  // the optional one is skipped when missing
  bool progress;  // only the main payload moves the bar
};
extern const PAYLOADARCHIVE kPayloadArchives[2];

enum PAYLOADSTATE {
  PAYLOAD_OK = 0,
  PAYLOAD_MISSING,     // no such file
  PAYLOAD_NOTARCHIVE,  // not a ZIP archive, or one without entries where entries are needed
  PAYLOAD_DAMAGED,     // a ZIP archive whose directory, headers or (in full) data cannot be read
  PAYLOAD_UNSUPPORTED, // a method, encryption or ZIP64 that the reader cannot extract
};

// Lists the archive `path` and checks every entry's local header and what it needs to be
// extracted, without assertions. An empty archive passes only when `entriesRequired` is false.
// `detail` (may be null) gets the first problem in the reader's words, entry name first.
PAYLOADSTATE CheckPayload(const char* path, bool entriesRequired, STRING* detail = nullptr);
// The same and a full decode of every entry (its data, size and CRC), writing nothing.
PAYLOADSTATE VerifyPayload(const char* path, bool entriesRequired, STRING* detail = nullptr);

// setup.exe /VERIFY: a folder whose manifest `seal` checked is sound; without a manifest every
// payload archive of the current folder is decoded in full. The result is logged and, unless
// silent, shown in one box; SETUPEXIT_DONE or SETUPEXIT_DAMAGED. Nothing is installed and no
// library of the folder is loaded.
int VerifyFolder(const FOLDERSEAL& seal);
