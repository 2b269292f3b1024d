#include "setup/copyfailure.h"

#include <windows.h>

#include "archive/zipresult.h"
#include "os/osys.h"
#include "resources/strings.h"

COPYFAILURE ClassifyCopyFailure(int zipResult, unsigned long systemError) {
  switch (zipResult) {
    // What the archive holds is wrong, or no longer what it listed: a new try reads the same.
    case ZIP_BADDATA:
    case ZIP_BADARCHIVE:
    case ZIP_UNSUPPORTED:
    case ZIP_ENCRYPTED:
    case ZIP_NOMATCH:
    case ZIP_REFUSED:
      return COPYFAILURE_DAMAGED;
    default:
      break;
  }
  switch (systemError) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return COPYFAILURE_INUSE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return COPYFAILURE_DISKFULL;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return COPYFAILURE_DENIED;
    default:
      return COPYFAILURE_OTHER;
  }
}

const char* CopyFailureName(COPYFAILURE failure) {
  switch (failure) {
    case COPYFAILURE_DAMAGED: return "damaged";
    case COPYFAILURE_INUSE: return "in use";
    case COPYFAILURE_DISKFULL: return "disk full";
    case COPYFAILURE_DENIED: return "access denied";
    case COPYFAILURE_OTHER: break;
  }
  return "not written";
}

STRING CopyFailureReason(COPYFAILURE failure, const char* archive) {
  static const int kIds[] = {IDS_COPY_WHY_DAMAGED, IDS_COPY_WHY_INUSE, IDS_COPY_WHY_DISKFULL,
                             IDS_COPY_WHY_DENIED, IDS_COPY_WHY_OTHER};
  STRING reason = OSYS::GetStringFromResource(kIds[failure]);
  reason.Replace("$ARCHIVE", archive ? archive : "");
  return reason;
}
