#include "hooks/kivsetuphooks.h"

#include "hooks/kivhookcommon.h"
#include "hooks/kivtakeover.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"

namespace {
// The earlier KIV4's folder, the folder chosen on the install-directory page, the answer.
STRING gKivHomePath, gKivTargetDir;
int gKivMigrate = 0;

void FindKiv4() {
  REGISTRY kiv4(HKEY_CURRENT_USER, "Software\\OxLan", "KIV4", REGMODE_READ);
  if (kiv4.IsOpen() && !kiv4.ReadText("HomePath", gKivHomePath)) gKivHomePath = "";
  if (gKivHomePath.IsNull()) gKivHomePath = "";
}

void CheckTarget(HWND page) {
  STRING text = SETUP::PageText(page, IDC_KIV_FOLDER_ENTRY);
  if (text.IsEmpty()) return;
  gKivTargetDir = text;
  FILENAME home, target;
  home = gKivHomePath;
  target = gKivTargetDir;
  if (FILENAME(target, "kiv.exe").Exists() || FILENAME(target, "phonebk").Exists()) {
    gKivMigrate = 0;
  } else if (home.HasText() && home.IsDirectory() && home != target) {
    gKivMigrate = SETUP::AskTakeOver(GetParent(page), gKivHomePath);
  }
  Logit("SETUP::NewSetupHookKIV target %s migrate %d\n", gKivTargetDir.Safe(), gKivMigrate);
}
}  // namespace

void SETUP::ResetKiv4Hook() {
  gKivHomePath.Clear();
  gKivTargetDir.Clear();
  gKivMigrate = 0;
}

// The hook of KIV before 4.8: no pages, only the take-over of an earlier KIV4's settings.
int WINAPI SETUP::NewSetupHookKIV4(int reason, int value, INT_PTR, INT_PTR p4, INT_PTR,
                                   INT_PTR p6) {
  LogKivHookCall(reason, value, p6);
  if (reason == HOOKINIT)
    FindKiv4();
  else if (reason == HOOKSTEPLEAVE && value == STEPDIRECTORY)
    CheckTarget(reinterpret_cast<HWND>(p4));
  else if (reason == HOOKCOPYDONE)
    TakeOverKiv4(gKivMigrate, gKivHomePath, gKivTargetDir);
  return 1;
}
