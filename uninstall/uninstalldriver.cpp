#include "uninstall/uninstalldriver.h"

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "hooks/setuphook.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/main.h"
#include "setup/setupdialog.h"
#include "setup/uninstallrecord.h"
#include "toolkit/msgbox.h"
#include "uninstall/uninstallsteps.h"

STRING gUninstallKey;
STRING gUninstallPath;
STRING gUninstallAppName;
STRING gRemoveAll("0");

namespace {

const char kMutexPrefix[] = "OxLan_Uninstall_";
const char kRelaunchProgram[] = "setup.exe";
// The first instance ends right after starting the copy; the copy gives it this long to go.
const int kMutexWaitMs = 5000;
const int kMutexPollMs = 100;

// The key from the command line, the record's folder and the product's name.
void ReadRecord() {
  gUninstallKey = GetArgValue("REMOVE", 0);
  if (gUninstallKey.IsEmpty()) return;
  REGISTRY record(gUninstallKey.Text(), UNINSTALL_ROOTKEY, 0);
  STRING path, name;
  if (record.ReadText("UninstallPath", path)) gUninstallPath = path;
  if (!record.ReadText("AppName", name) || name.IsEmpty()) name = gUninstallKey;
  gUninstallAppName = name;
  record.Close();
}

// The named mutex of this product's removal, or null when another removal holds it. A relaunched
// copy waits a moment for the instance that started it, which is still ending.
HANDLE TakeRemovalMutex(bool relaunched) {
  STRING name = kMutexPrefix || gUninstallAppName;
  for (int waited = 0;; waited += kMutexPollMs) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.Text());
    DWORD error = GetLastError();
    if (!mutex) {
      // Without the guard the removal still runs; it only cannot keep a second one out.
      Logit("SETUP::Uninstall mutex %s not created: %s\n", name.Safe(),
            OSYS::FormatError((int)error).Safe());
      return INVALID_HANDLE_VALUE;
    }
    if (error != ERROR_ALREADY_EXISTS) return mutex;
    CloseHandle(mutex);
    if (!relaunched || waited >= kMutexWaitMs) {
      Logit("SETUP::Uninstall another removal of %s is running\n", gUninstallAppName.Safe());
      return nullptr;
    }
    Sleep(kMutexPollMs);
  }
}

STRING TempFolder() {
  char buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("TEMP", buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? STRING(buffer) : STRING();
}

// Copies the program and its language libraries to TEMP and starts the copy there; false when
// that is not possible and the removal must run from the installed folder.
bool Relaunch(const STRING& ownPath, const STRING& temp) {
  if (temp.IsEmpty() || !FILENAME(temp).IsDirectory()) return false;
  STRINGARRAY files;
  OSYS::ListFiles(gUninstallPath, "setup*.dll", &files, false);
  if (files.Count() < 2) return false;
  bool copied = FILENAME(ownPath).CopyTo(FILENAME(temp, FILENAME(ownPath).GetName()), true);
  for (int i = 0; i < files.Count(); i++) {
    FILENAME library(*files.GetItem(i));
    if (!library.CopyTo(FILENAME(temp, library.GetName()), true)) copied = false;
  }
  if (!copied) return false;
  STRING arguments = "-remove \"" || gUninstallKey || "\" -final";
  OSYS::StartProgram(FILENAME(temp, kRelaunchProgram), arguments, temp, STRING(""), 0, nullptr,
                     nullptr);
  return true;
}

// The copy in TEMP cannot delete itself: the system deletes it at the next restart.
void ScheduleTempCopyDeletion(const STRING& ownPath, const STRING& temp) {
  FILENAME folder(temp);
  if (temp.IsEmpty() || !folder.IsDirectory() || !(FILENAME(ownPath).GetPath() == folder)) return;
  const STRING names[] = {FILENAME(ownPath).GetName(), "setupenglish.dll", "setupgerman.dll"};
  for (const STRING& name : names) {
    FILENAME path(temp, name);
    BOOL ok = MoveFileExA(path.Text(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    Logit("SETUP::Uninstall delete at restart %s ok= %d\n", path.Safe(), ok ? 1 : 0);
  }
}

void RunWizard(const STRING& title) {
  SETUP::ChooseUninstallHook(gUninstallKey);
  STEP steps[UNINSTALL_STEPS];
  UNINSTALL::BuildSteps(steps);
  SETUPDIALOGBOX wizard(title.Text(), OSYS::GetStringFromResource(IDS_REMOVE_CANCEL).Text(), -1);
  INT_PTR window = reinterpret_cast<INT_PTR>(wizard.Hwnd());
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKUNINSTALLSTART, 0, window, 0, 0,
                          reinterpret_cast<INT_PTR>(gUninstallKey.Text()));
  wizard.Hook = fpNewSetupHook;
  int result = wizard.Run(steps, STEPFINISH);
  Logit("SETUP::Uninstall wizard returned %d\n", result);
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKUNINSTALLDONE, 0);
}

}  // namespace

int Uninstall(const char* ownPathArgument) {
  // The program's own module when the argument does not name it with its folder.
  STRING ownPath = ownPathArgument ? STRING(ownPathArgument) : STRING();
  if (!FILENAME(ownPath).IsAbsolute()) ownPath = OSYS::GetModuleName();
  Logit("SETUP::Uninstall own path= %s\n", ownPath.Safe());
  bool relaunched = TestArg("FINAL");
  ReadRecord();

  STRING title = OSYS::GetStringFromResource(IDS_REMOVE_TITLE);
  title.Replace("OxLan", gUninstallAppName.Safe());
  HANDLE mutex = TakeRemovalMutex(relaunched);
  if (!mutex) return 0;

  if (gUninstallPath.IsEmpty() || gUninstallKey.IsEmpty()) {
    WINOXLAN::ErrorMsgBox(nullptr, "OxLan Uninstall",
                          "Files missing or this software has already been uninstalled!");
    return 0;
  }
  STRING question = OSYS::GetStringFromResource(IDS_REMOVE_CONFIRM);
  question.Replace("$PROGRAM", gUninstallAppName.Safe());
  STRING temp = TempFolder();

  if (!relaunched) {
    if (!WINOXLAN::YesNoMsgBox(nullptr, title.Safe(), question.Safe())) return 0;
    if (Relaunch(ownPath, temp)) return 0;
    WINOXLAN::InfoMsgBox(nullptr, "Uninst", "Cannot copy to temp directory. Local uninstall.");
  }
  RunWizard(title);
  ScheduleTempCopyDeletion(ownPath, temp);
  // The mutex handle stays open until the process ends, so the removal keeps its guard.
  (void)mutex;
  return 0;
}
