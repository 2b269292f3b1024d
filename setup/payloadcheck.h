// The check of the payload archives before the wizard starts: a missing, foreign or damaged
// archive is found before anything on the machine changes, instead of while copying.
#pragma once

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
  PAYLOAD_DAMAGED,     // a ZIP archive whose directory or headers cannot be read
};

// Lists the archive `path` and checks every entry's local header, without assertions. An empty
// archive passes only when `entriesRequired` is false.
PAYLOADSTATE CheckPayload(const char* path, bool entriesRequired);
