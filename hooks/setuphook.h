// The call interface of setup hooks: the shapes of the two entry points that a hook library
// "SETUPHOOK" exports ("NewSetupHook", "SetupHook") and the auxiliary code of the ADMIN verb.
#pragma once

#include <windows.h>

// The main hook: reason, value, then four slots that carry a handle, a pointer or a number.
// Pointer-sized slots keep the 64-bit build sound; on 32-bit Windows they are the six 4-byte
// standard-call arguments that separately built hook libraries expect.
typedef int(WINAPI* NEWSETUPHOOKPROC)(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5,
                                      INT_PTR p6);
// The auxiliary hook: a code and a NUL-terminated text, which may be null.
typedef int(WINAPI* SETUPHOOKPROC)(int code, const char* text);

// Auxiliary code of the ADMIN command verb; the text is the verb's word, a non-zero result success.
#define SETUPHOOK_ADMIN 256

// The other auxiliary codes, each with the text it carries.
#define SETUPHOOK_START 1       // install driver, before main-hook reason 0; null
#define SETUPHOOK_INSTALLED 2   // install driver, after a completed wizard; the install directory
#define SETUPHOOK_REMOVEREAD 3  // removal thread, uninstall record read; the UninstallPath
#define SETUPHOOK_REMOVED 4     // removal thread, uninstall record deleted; null
#define SETUPHOOK_COPIED 8      // copy thread, uninstall record written; the install directory

// Reasons of the main hook (value and slots p3..p6 that each carries; unused slots are 0).
enum SETUPHOOKREASON {
  HOOKSTEPS = 0,           // install driver: p6 the writable step table (STEP*)
  HOOKINIT = 1,            // install driver: value gLocale, p6 the HASH of setup.cfg, unfolded
  HOOKWIZARDDONE = 2,      // install driver: value the wizard's result
  HOOKUNINSTALLSTART = 3,  // uninstall driver: p3 the wizard window, p6 the uninstall key (text)
  HOOKUNINSTALLDONE = 4,   // uninstall driver, after the wizard
  HOOKSTEPENTER = 5,       // wizard frame: value idstep, p3 frame, p4 page, p5 callback, p6 userdata
  HOOKSTEPLEAVE = 6,       // wizard frame: as 5, but p6 the callback's raw result
  HOOKCOPYSTART = 7,       // copy thread: p3 wizard, p4 progress bar, p6 the install type 0..2
  HOOKCOPYDONE = 8,        // copy thread: p3 wizard, p4 progress bar
  HOOKGROUPCHOSEN = 9,     // program group step: p6 the STRING of the program group folder
  HOOKSHORTCUTSDONE = 10,  // program group step: p6 the IniKey (text)
  HOOKREMOVESTART = 11,    // removal thread: p3 wizard, p4 progress bar, p6 remove everything 1/0
  HOOKREMOVEDONE = 12,     // removal thread: p3 wizard, p4 progress bar
  HOOKFINISHED = 13,       // install driver, completed wizard only: value the wizard's result
  HOOKREMOVEREAD = 14,     // removal thread: p3 wizard, p4 progress bar, p6 the UninstallPath
};

class STRING;

namespace SETUP {
// Every main-hook call goes through here, with the pointer the caller holds (the global one or
// the wizard frame's copy): a null hook is not called and gives 0.
int CallNewSetupHook(NEWSETUPHOOKPROC hook, int reason, int value, INT_PTR p3 = 0,
                     INT_PTR p4 = 0, INT_PTR p5 = 0, INT_PTR p6 = 0);
// The auxiliary hook fpSetupHook, under the same null test.
int CallSetupHook(int code, const char* text);

// Installs: for AppName "KIV" (any case) while the main hook is still the dummy, the built-in
// hook for AppVersion (null counts as "4.00"): below 4.8 KIV4, below 5.6 KIV5, else KIV6. A
// library's hook, or the lack of one, is never replaced. Returns the main hook in force.
NEWSETUPHOOKPROC ChooseInstallHook(const STRING& appName, const STRING& appVersion);
// Removals: the uninstall key "KIV5" or "KIV6" (any case) takes its built-in hook, replacing
// whatever main hook was set. Returns the main hook in force.
NEWSETUPHOOKPROC ChooseUninstallHook(const STRING& uninstallKey);
}  // namespace SETUP
