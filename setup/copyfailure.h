// Why the copy step could not install an entry of the payload, told apart so that the step
// reacts as the cause asks: damaged data ends the copy at once, the rest may be retried.
#pragma once

#include "core/strings.h"

enum COPYFAILURE {
  COPYFAILURE_DAMAGED,   // the archive's data or structure is wrong: retrying cannot help
  COPYFAILURE_INUSE,     // another program holds the file
  COPYFAILURE_DISKFULL,  // no room left on the disk
  COPYFAILURE_DENIED,    // the file or its folder may not be written
  COPYFAILURE_OTHER,     // any other failure to write
};

// From the reader's result code (ZIPRESULT) and the system's error code of the file operation
// that failed (0 when none did).
COPYFAILURE ClassifyCopyFailure(int zipResult, unsigned long systemError);
// A short name for the log ("damaged", "in use", ...).
const char* CopyFailureName(COPYFAILURE failure);
// The reason in the language library's words; `archive` names the payload archive.
STRING CopyFailureReason(COPYFAILURE failure, const char* archive);
