// The built-in main hooks of the product KIV, one per generation (before 4.8, 4.8 to before
// 5.6, from 5.6 on), chosen by SETUP::ChooseInstallHook and SETUP::ChooseUninstallHook.
#pragma once

#include "frame/oxlan.h"
#include "hooks/setuphook.h"

namespace SETUP {
int WINAPI NewSetupHookKIV4(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6);
int WINAPI NewSetupHookKIV5(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6);
int WINAPI NewSetupHookKIV6(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6);

// The KIV4 hook's state as before any call (for a second run in one process).
void ResetKiv4Hook();

// The line every KIV hook writes on entry, whatever the reason.
inline void LogKivHookCall(int reason, int value, INT_PTR p6) {
  Logit("SETUP::NewSetupHookKIV %d %d %08x\n", reason, value, (unsigned)(UINT_PTR)p6);
}
}  // namespace SETUP
