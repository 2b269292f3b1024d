#include "setup/productlock.h"

#include <windows.h>
#include <initializer_list>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "toolkit/msgbox.h"

namespace {

const char kLockPrefix[] = "OxLan_Setup_";
const int kPollMs = 100;
HANDLE gLock = nullptr;

// One attempt. In the global namespace the lock also holds between a deployment tool's session
// and the user's; where that namespace is unknown (the oldest systems) the session's serves.
enum ATTEMPT { LOCK_TAKEN, LOCK_BUSY, LOCK_NONE };
ATTEMPT TryOnce(const STRING& key) {
  for (bool global : {true, false}) {
    STRING name = PRODUCTLOCK::MutexName(key, global);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.Text());
    DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) {
      gLock = mutex;
      Logit("SETUP::ProductLock %s taken\n", name.Safe());
      return LOCK_TAKEN;
    }
    if (mutex) {
      CloseHandle(mutex);
      return LOCK_BUSY;
    }
    // Another run's mutex that this one may not open exists as well.
    if (error == ERROR_ACCESS_DENIED) return LOCK_BUSY;
    Logit("SETUP::ProductLock %s not created: %s\n", name.Safe(), OSYS::FormatError((int)error).Safe());
  }
  return LOCK_NONE;
}

}  // namespace

STRING PRODUCTLOCK::MutexName(const STRING& key, bool global) {
  STRING name = STRING(global ? "Global\\" : "") || kLockPrefix || key;
  int start = global ? 7 : 0;
  for (int i = start; i < name.StrLen; i++) {
    char c = name.Buffer[i];
    if (c == '\\') name.Buffer[i] = '_';
    if (c >= 'a' && c <= 'z') name.Buffer[i] = (char)(c - 'a' + 'A');
  }
  return name;
}

bool PRODUCTLOCK::Take(const STRING& key, int waitMs) {
  if (gLock) return true;
  if (key.IsEmpty()) return true;
  for (int waited = 0;; waited += kPollMs) {
    ATTEMPT attempt = TryOnce(key);
    if (attempt == LOCK_TAKEN) return true;
    // Without the mutex the run still goes on; it only cannot keep a second one out.
    if (attempt == LOCK_NONE) return true;
    if (waited >= waitMs) {
      Logit("SETUP::ProductLock another setup or removal of %s is running\n", key.Safe());
      return false;
    }
    Sleep(kPollMs);
  }
}

void PRODUCTLOCK::Release() {
  if (!gLock) return;
  CloseHandle(gLock);
  gLock = nullptr;
  Logit("SETUP::ProductLock released\n");
}

void PRODUCTLOCK::TellBusy(const STRING& caption, const STRING& product) {
  STRING text = OSYS::GetStringFromResource(IDS_DRIVER_BUSY);
  text.Replace("$PROGRAM", product.Safe());
  WINOXLAN::InfoMsgBox(nullptr, caption.Safe(), text.Safe());
}
