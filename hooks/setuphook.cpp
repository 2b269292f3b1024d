#include "hooks/setuphook.h"

#include "core/strings.h"
#include "frame/oxlan.h"
#include "hooks/kivsetuphooks.h"
#include "setup/main.h"

int SETUP::CallNewSetupHook(NEWSETUPHOOKPROC hook, int reason, int value, INT_PTR p3, INT_PTR p4,
                            INT_PTR p5, INT_PTR p6) {
  if (!hook) return 0;
  return hook(reason, value, p3, p4, p5, p6);
}

int SETUP::CallSetupHook(int code, const char* text) {
  if (!fpSetupHook) return 0;
  return fpSetupHook(code, text);
}

NEWSETUPHOOKPROC SETUP::ChooseInstallHook(const STRING& appName, const STRING& appVersion) {
  if (appName != "KIV" || fpNewSetupHook != NewSetupHookDummy) return fpNewSetupHook;
  double version = appVersion.IsNull() ? 4.0 : appVersion.ToDouble();
  int generation = version < 4.8 ? 4 : version < 5.6 ? 5 : 6;
  const NEWSETUPHOOKPROC hooks[] = {NewSetupHookKIV4, NewSetupHookKIV5, NewSetupHookKIV6};
  fpNewSetupHook = hooks[generation - 4];
  Logit("SETUP::ChooseInstallHook %s %s KIV%d\n", appName.Safe(), appVersion.Safe(), generation);
  return fpNewSetupHook;
}

NEWSETUPHOOKPROC SETUP::ChooseUninstallHook(const STRING& uninstallKey) {
  if (uninstallKey == "KIV5")
    fpNewSetupHook = NewSetupHookKIV5;
  else if (uninstallKey == "KIV6")
    fpNewSetupHook = NewSetupHookKIV6;
  else
    return fpNewSetupHook;
  Logit("SETUP::ChooseUninstallHook %s\n", uninstallKey.Safe());
  return fpNewSetupHook;
}
