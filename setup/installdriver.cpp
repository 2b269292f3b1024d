#include "setup/installdriver.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "hooks/setuphook.h"
#include "hooks/steptable.h"
#include "os/dllinterface.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/copyjournal.h"
#include "setup/exitcodes.h"
#include "setup/filesinuse.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/runoutcome.h"
#include "setup/namerules.h"
#include "setup/payloadcheck.h"
#include "setup/productlock.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/systemfolders.h"
#include "setup/uninstallrecord.h"
#include "setup/unattended.h"
#include "toolkit/msgbox.h"

namespace {

const char kSharedTools[] = "Software\\Microsoft\\Shared Tools";
// Server 2003 in the generations of OSYS::GetOSType; the DAO libraries come with it and later.
const int kOsServer2003 = 4;
// The longest UninstallPath the driver takes over from an earlier installation.
const DWORD kMaxUninstallPath = 512;
const int kStepSlots = 15;

void FillSteps(STEP* steps) {
  const STEP pages[] = {
      {STEPWELCOME, IDS_WELCOME_HEADING, IDS_WELCOME_SUBHEADING, IDD_WELCOMEPAGE, nullptr,
       WelcomeStep, 0},
      {STEPLICENSE, IDS_LICENSE_HEADING, IDS_LICENSE_SUBHEADING, IDD_LICENSEPAGE, nullptr,
       LicenseStep, 0},
      {STEPDIRECTORY, IDS_DIRECTORY_HEADING, IDS_DIRECTORY_SUBHEADING, IDD_DIRECTORYPAGE, nullptr,
       DirectoryStep, 0},
      {STEPCOPY, IDS_COPY_HEADING, IDS_COPY_SUBHEADING, IDD_COPYPAGE, nullptr, CopyStep, 0},
      {STEPGROUP, IDS_GROUP_HEADING, IDS_GROUP_SUBHEADING, IDD_GROUPPAGE, nullptr, GroupStep, 0},
      {STEPADV, IDS_ADVERTISE_HEADING, IDS_ADVERTISE_SUBHEADING, IDD_ADVERTISEPAGE, nullptr,
       AdvertiseStep, 0},
      {STEPFINISH, IDS_FINISH_HEADING, IDS_FINISH_SUBHEADING, IDD_FINISHPAGE, nullptr, FinishStep,
       0},
  };
  for (int i = 0; i < kStepSlots; i++) steps[i] = STEP{0, 0, 0, 0, nullptr, nullptr, 0};
  for (int i = 0; i < (int)(sizeof pages / sizeof pages[0]); i++) steps[i] = pages[i];
  steps[kStepSlots - 1].idstep = STEPCLOSING;
}

// Names the product once setup.cfg has been read.
STRING Caption() { return SETUP::ProductCaption(IDS_SETUP_CAPTION, ConfigText(gSetupConfig, "AppName")); }

// A start-up problem: shown without an owner; the installation does not begin.
int StartError(const STRING& text) {
  Logit("SETUP::Install start error: %s\n", text.Safe());
  WINOXLAN::ErrorMsgBox(nullptr, Caption().Safe(), text.Safe());
  return SETUPEXIT_NOSTART;
}

int StartError(int id) { return StartError(OSYS::GetStringFromResource(id)); }

// The payload archives before any page: one box for the first that cannot be installed.
bool PayloadUsable() {
  for (const PAYLOADARCHIVE& archive : kPayloadArchives) {
    if (!archive.required && !FILENAME(archive.name).Exists()) continue;
    STRING detail;
    PAYLOADSTATE state = CheckPayload(archive.name, archive.required, &detail);
    if (state == PAYLOAD_OK) continue;
    int id = state == PAYLOAD_MISSING       ? IDS_DRIVER_PAYLOAD_MISSING
             : state == PAYLOAD_NOTARCHIVE   ? IDS_DRIVER_PAYLOAD_FOREIGN
             : state == PAYLOAD_UNSUPPORTED ? IDS_DRIVER_PAYLOAD_UNSUPPORTED
                                             : IDS_DRIVER_PAYLOAD_DAMAGED;
    STRING text = OSYS::GetStringFromResource(id);
    text.Replace("$FILE", archive.name);
    text.Replace("$WHAT", detail.Safe());
    StartError(text);
    return false;
  }
  return true;
}

// A line as the box shows it: at most 80 characters, control characters and NUL as "?".
STRING Printable(const STRING& line) {
  const int kShown = 80;
  STRING shown = line.StrLen > kShown ? line.Left(kShown) || "..." : line;
  for (int i = 0; i < shown.StrLen; i++)
    if ((unsigned char)shown.Buffer[i] < 32) shown.Buffer[i] = '?';
  return shown;
}

// Lines of setup.cfg the loader could not read: one question for all of them; true to go on.
bool ContinueWithoutLines(const char* file, const std::vector<HASHPROBLEM>& problems) {
  if (problems.empty()) return true;
  const HASHPROBLEM& first = problems.front();
  STRING count, line;
  count.Format("%d", (int)problems.size());
  line.Format("%d", first.Line);
  STRING text = OSYS::GetStringFromResource(IDS_DRIVER_CONFIG_LINES);
  text.Replace("$FILE", file);
  text.Replace("$COUNT", count.Safe());
  text.Replace("$LINE", line.Safe());
  text.Replace("$TEXT", Printable(first.Text).Safe());
  bool goOn = WINOXLAN::YesNoMsgBox(nullptr, Caption().Safe(), text.Safe());
  Logit("SETUP::Install %s: %d unreadable lines, the first %d (%s): %s\n", file,
        (int)problems.size(), first.Line, first.Reason.Safe(), goOn ? "continued" : "stopped");
  return goOn;
}

STRING EarlierInstallDir();

// A copy of this product that a crash interrupted is undone before anything else happens. The
// service program it had stopped is started again only from the folder that the product's
// uninstall record names: a journal's folder alone never chooses a program to run.
void RecoverInterruptedCopy() {
  bool serviceStopped = false;
  STRING installDir;
  if (!COPYJOURNAL::Recover(SETUP::ProductKey(), &serviceStopped, &installDir) || !serviceStopped) return;
  STRING recorded = EarlierInstallDir();
  if (recorded.IsNull() ||
      STRING::Compare(SYSTEMFOLDERS::Comparable(recorded).Safe(), SYSTEMFOLDERS::Comparable(installDir).Safe()) != 0) {
    Logit("SETUP::Install service program in %s not started: the uninstall record names %s\n",
          installDir.Safe(), recorded.IsNull() ? "no folder" : recorded.Safe());
    return;
  }
  int exitCode = 0;
  if (SETUP::RunServiceProgram(recorded, "/START", &exitCode))
    Logit("SETUP::Install Application Service was restarted after the rollback\n");
}

bool LibraryLoads(const STRING& path) {
  if (path.IsEmpty()) return false;
  DLLINTERFACE library;
  return library.Load(path.Text());  // released when `library` goes
}

STRING SharedToolsValue(const char* subkey, const char* valueName) {
  REGISTRY key(HKEY_LOCAL_MACHINE, kSharedTools, subkey, REGMODE_CREATE);
  STRING value;
  key.ReadText(valueName, value);
  return value;
}

// DAO 3.6 from the shared-files folder, else from the path registered for 3.6, or for 3.5 with
// the library name moved on to 3.6.
bool Dao360Loads() {
  STRING shared = SharedToolsValue("", "SharedFilesDir");
  if (shared.HasText() && LibraryLoads(shared || "DAO\\dao360.dll")) return true;
  STRING path = SharedToolsValue("dao360.dll", "Path");
  if (path.IsEmpty()) {
    path = SharedToolsValue("dao350.dll", "Path");
    if (path.IsEmpty()) path = SharedToolsValue("DAO350", "Path");
    if (path.HasText()) path.Replace("350.dll", "360.dll", false);
  }
  return LibraryLoads(path);
}

bool RequiredLibrariesPresent() {
  STRING list = ConfigText(gSetupConfig, "CheckDll");
  if (list.IsEmpty() || OSYS::GetOSType() >= kOsServer2003) return true;
  for (int i = 0;; i++) {
    STRING element = list.Token(i, "|");
    if (element.IsNull()) return true;
    if (element == "dao360" && !Dao360Loads()) return false;
  }
}

// The Windows CE application manager of ActiveSync, into gCEAppMgrPath.
bool FindCEAppMgr() {
  gCEAppMgrPath = OSYS::AppPath("CEAppMgr.exe");
  return gCEAppMgrPath.HasText() && FILENAME(gCEAppMgrPath).Exists();
}

STRING IniKey() { return ConfigText(gSetupConfig, "IniKey"); }

// UninstallPath of an earlier installation when it still names a directory, else null.
STRING EarlierInstallDir() {
  REGISTRY uninstallKey(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, IniKey().Text(), REGMODE_READ);
  char buffer[kMaxUninstallPath];
  DWORD size = sizeof buffer;
  if (!uninstallKey.IsOpen() || !uninstallKey.Read("UninstallPath", buffer, &size)) return STRING();
  while (size > 0 && buffer[size - 1] == 0) size--;
  STRING path(buffer, (int)size, 0);
  if (!NAMERULES::IsAbsoluteFolder(path) || !FILENAME(path).IsDirectory()) return STRING();
  return path;
}

STRING DefaultInstallDir() {
  STRING installPath = ConfigText(gSetupConfig, "InstallPath");
  if (installPath.HasText() && installPath.At(0) == '*') return installPath.Mid(1);
  return OSYS::GetSystemPath(2) || installPath;
}

void DeleteAfterExtract() {
  // After a copy that did not complete these are the earlier installation's files, and in a
  // refused folder they are somebody else's.
  COPYOUTCOME copy = RUNOUTCOME::Copy();
  if (copy != COPYSTEP_DONE && copy != COPYSTEP_NOTSTARTED) return;
  STRING list = ConfigText(gSetupConfig, "DeleteAfterExtract");
  for (int i = 0;; i++) {
    STRING element = list.Token(i, "|");
    if (element.IsNull()) break;
    if (element.IsEmpty()) continue;
    STRING inside = NAMERULES::JoinInside(gInstallDir, element);
    if (inside.IsNull()) {
      Logit("SETUP::Install DeleteAfterExtract %s refused: not a name inside %s\n", element.Safe(),
            gInstallDir.Safe());
      continue;
    }
    FILENAME file;
    file = inside;
    file.Remove();
  }
}

void OpenProgramGroup() {
  if (gProgramGroupDir.IsEmpty() || !FILENAME(gProgramGroupDir).IsDirectory()) return;
  HINSTANCE rc = ShellExecuteA(nullptr, "open", gProgramGroupDir.Text(), nullptr,
                               gProgramGroupDir.Text(), SW_SHOWNORMAL);
  Logit("SETUP::Install ShellExecute open %s returned %d\n", gProgramGroupDir.Text(),
        (int)(INT_PTR)rc);
}

}  // namespace

int SETUP::Install() {
  Logit("SETUP::Install\n");
  STEP steps[kStepSlots];
  FillSteps(steps);

  // A folder given on the command line is checked before anything else happens.
  STRING dirArgument = UNATTENDED::InstallDirArgument();
  if (!dirArgument.IsNull() && UNATTENDED::InstallDirProblem(dirArgument)) {
    Logit("SETUP::Install bad command line: /DIR %s: %s\n", dirArgument.Safe(),
          UNATTENDED::InstallDirProblem(dirArgument));
    STRING text = OSYS::GetStringFromResource(IDS_DRIVER_BAD_DIR);
    text.Replace("$DIR", dirArgument.Safe());
    return StartError(text);
  }

  std::vector<HASHPROBLEM> problems;
  if (!gSetupConfig.Load(STRING("setup.cfg"), &problems)) return StartError(IDS_DRIVER_NO_CONFIG);
  if (!ContinueWithoutLines("setup.cfg", problems)) return SETUPEXIT_NOSTART;
  // One setup or removal of a product at a time: the journal and the record are the product's.
  if (!PRODUCTLOCK::Take(SETUP::ProductKey())) {
    PRODUCTLOCK::TellBusy(Caption(), ConfigText(gSetupConfig, "AppName"));
    return SETUPEXIT_BUSY;
  }
  RecoverInterruptedCopy();
  // Before the hooks' first call, so that a hook library reads it as any other key.
  int silent = WINOXLAN::Silent();
  gSetupConfig.Get("SetupSilent") = STRING(silent == 2 ? "2" : silent == 1 ? "1" : "0");
  if (!RequiredLibrariesPresent()) return StartError(IDS_DRIVER_NO_DAO);
  if (ConfigFlag(gSetupConfig, "ActiveSyncInstall") && !FindCEAppMgr())
    return StartError(IDS_DRIVER_NO_CEAPPMGR);
  if (!PayloadUsable()) return SETUPEXIT_NOSTART;

  STRING appName = ConfigDefault(gSetupConfig, "AppName", "");
  // A missing version counts as "4.00" for the choice of the hook only; it is not stored, or
  // every product without AppVersion would show and record that version.
  ChooseInstallHook(appName, gSetupConfig.Get("AppVersion"));

  CallSetupHook(SETUPHOOK_START, nullptr);
  CallNewSetupHook(fpNewSetupHook, HOOKSTEPS, 0, 0, 0, 0, reinterpret_cast<INT_PTR>(steps));
  CallNewSetupHook(fpNewSetupHook, HOOKINIT, gLocale, 0, 0, 0,
                   reinterpret_cast<INT_PTR>(&gSetupConfig));

  LocalizeConfig(gSetupConfig, OSYS::GetStringFromResource(IDS_CONFIG_SUFFIX).Text());
  // Read again: the hooks and the language keys may have changed them.
  appName = ConfigDefault(gSetupConfig, "AppName", "");
  gSetupTitle = appName || " " || ConfigText(gSetupConfig, "AppVersion");
  ConfigDefault(gSetupConfig, "Advertise", "");

  // A rejected configuration leaves no trace: the record is only looked at until it passes.
  STRING missing = MissingRequiredKey(gSetupConfig, true);
  STRING earlier;
  if (missing.IsNull()) {
    earlier = EarlierInstallDir();
    missing = MissingRequiredKey(gSetupConfig, earlier.HasText());
  }
  if (!missing.IsNull()) return StartError(MissingKeyMessage(missing));

  // The product's uninstall key is made only when the copy step writes the record: a run that
  // is cancelled, fails or is rolled back leaves none.
  gInstallDir = earlier.HasText() ? earlier : DefaultInstallDir();
  if (!dirArgument.IsNull()) gInstallDir = dirArgument;
  Logit("SETUP::Install title %s dir %s\n", gSetupTitle.Safe(), gInstallDir.Safe());

  SETUPDIALOGBOX* frame = new SETUPDIALOGBOX(
      Caption().Text(), OSYS::GetStringFromResource(IDS_DRIVER_CANCEL_QUESTION).Text(), -1);
  frame->Hook = fpNewSetupHook;
  frame->ProductName = appName;

  int result = frame->Run(steps, STEPFINISH);
  SETUPEXIT exitCode = RUNOUTCOME::InstallExitCode(result, RUNOUTCOME::Copy(), RUNOUTCOME::RestartNeeded());
  Logit("SETUP::Install wizard result %d, copy step %d: exit code %d\n", result,
        (int)RUNOUTCOME::Copy(), (int)exitCode);

  if (result != 0) CallSetupHook(SETUPHOOK_INSTALLED, gInstallDir.Text());
  CallNewSetupHook(fpNewSetupHook, HOOKWIZARDDONE, result);
  DeleteAfterExtract();

  frame->Show(SW_HIDE);
  if (result != 0) {
    if (!ConfigFlag(gSetupConfig, "NoFinalPopup", "0")) {
      STRING text = OSYS::GetStringFromResource(IDS_DRIVER_FINISHED);
      text.Replace("$PROGRAM", appName.Text(), true);
      WINOXLAN::InfoMsgBox(nullptr, Caption().Text(), text.Text());
    }
    // Nobody is at the screen of a silent run to close a folder window.
    if (appName != "KIV" && !silent) OpenProgramGroup();
    CallNewSetupHook(fpNewSetupHook, HOOKFINISHED, result);
  }
  delete frame;
  FILESINUSE::RestartIfChosen();
  Logit("SETUP::~Install exit code %d\n", (int)exitCode);
  return exitCode;
}
