#include "uninstall/uninstalldriver.h"

#include <windows.h>

#include <vector>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "hooks/setuphook.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/filesinuse.h"
#include "setup/main.h"
#include "setup/runoutcome.h"
#include "setup/setupconfig.h"
#include "setup/namerules.h"
#include "setup/productlock.h"
#include "setup/setupdialog.h"
#include "setup/tempfolder.h"
#include "setup/uninstallrecord.h"
#include "toolkit/msgbox.h"
#include "uninstall/leftovers.h"
#include "uninstall/uninstallfeedback.h"
#include "uninstall/uninstallsteps.h"

STRING gUninstallKey;
STRING gUninstallPath;
STRING gUninstallAppName;
STRING gRemoveAll("0");

namespace {

const char kMutexPrefix[] = "OxLan_Uninstall_";
const char kRelaunchProgram[] = "setup.exe";
// The folder below TEMP that one removal creates for its copy: this prefix and a random number.
const char kRemovalFolderPrefix[] = "OxLanRemoval-";
// The first instance ends right after starting the copy; the copy gives it this long to go.
const int kMutexWaitMs = 5000;
const int kMutexPollMs = 100;
// The switch by which the first instance hands the copy its report pipe and its own process:
// "/HANDOFF:<pipe>,<process>,<1 when the first instance runs from the install folder>".
const char kHandoffSwitch[] = "HANDOFF";
// How long the copy waits for the first instance to end after reporting to it.
const DWORD kFirstInstanceEndMs = 30000;
// The hook library the first instance loads from its folder and holds until it ends.
const char kHookLibrary[] = "SETUPHOOK.DLL";

// The key from the command line, the record's folder and the product's name.
void ReadRecord() {
  gUninstallKey = GetArgValue("REMOVE", 0);
  if (gUninstallKey.IsEmpty()) return;
  // Only read: a key without a record must not become an empty one.
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, gUninstallKey.Text(), REGMODE_READ);
  STRING path, name;
  // An empty or relative folder would let the removal work in whatever folder is current.
  if (record.ReadText("UninstallPath", path)) {
    if (NAMERULES::IsAbsoluteFolder(path))
      gUninstallPath = path;
    else
      Logit("SETUP::Uninstall refused UninstallPath '%s': not an absolute folder\n", path.Safe());
  }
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
    if (error != ERROR_ALREADY_EXISTS) {
      // The lock that installation and removal share; the copy takes it over as this one.
      if (PRODUCTLOCK::Take(gUninstallKey, relaunched ? kMutexWaitMs : 0)) return mutex;
      CloseHandle(mutex);
      return nullptr;
    }
    CloseHandle(mutex);
    if (!relaunched || waited >= kMutexWaitMs) {
      Logit("SETUP::Uninstall another removal of %s is running\n", gUninstallAppName.Safe());
      return nullptr;
    }
    Sleep(kMutexPollMs);
  }
}

// The switches of this run that the copy in TEMP must see as well: how silent it is, the
// removal of everything, and the log, which the copy continues in the same file.
STRING RelaunchArguments(const STRING& logFile) {
  STRING arguments = "-remove \"" || gUninstallKey || "\" -final";
  int silent = WINOXLAN::Silent();
  if (silent) arguments.Append(silent == 2 ? " /VERYSILENT" : " /SILENT");
  if (TestArg("PURGE")) arguments.Append(" /PURGE");
  arguments.Append(FILESINUSE::Switches());
  if (logFile.HasText()) arguments = arguments || " \"/LOGITKEEP:" || logFile || "\"";
  return arguments;
}

// The log file with its folder, for a copy that runs in another folder.
STRING FullLogFileName() {
  STRING name = LogitFileName();
  if (name.IsNull()) return name;
  return FILENAME(gProgramDir, name);
}

// The first instance's end of the handoff: the pipe the copy reports its exit code into, and
// this process's handle, both inherited by the copy.
struct HANDOFF {
  HANDLE Read = nullptr;
  HANDLE Write = nullptr;
  HANDLE Self = nullptr;

  bool Make() {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    bool ok = CreatePipe(&Read, &Write, &inherited, sizeof(DWORD)) &&
              SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0) &&
              DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &Self,
                              SYNCHRONIZE, TRUE, 0);
    if (!ok) {
      Logit("SETUP::Uninstall no report pipe for the copy: %s\n", OSYS::FormatError(OSYS_LASTERROR).Safe());
      Close();
    }
    return ok;
  }
  // The copy holds the ends it inherited; this process keeps only the reading end.
  void CloseCopysEnds() {
    if (Write) CloseHandle(Write);
    if (Self) CloseHandle(Self);
    Write = Self = nullptr;
  }
  void Close() {
    CloseCopysEnds();
    if (Read) CloseHandle(Read);
    Read = nullptr;
  }
  STRING Argument(bool fromInstallFolder) const {
    STRING text;
    text.Format(" /%s:%lu,%lu,%d", kHandoffSwitch, (unsigned long)(UINT_PTR)Write,
                (unsigned long)(UINT_PTR)Self, fromInstallFolder ? 1 : 0);
    return text;
  }
};

// The exit code the copy reports through the pipe; when it ends without reporting, its own.
int ReportedExitCode(HANDLE pipe, HANDLE process) {
  DWORD code = 0, got = 0, n = 0;
  while (got < sizeof code &&
         ReadFile(pipe, reinterpret_cast<char*>(&code) + got, sizeof code - got, &n, nullptr) && n > 0)
    got += n;
  if (got == sizeof code) return (int)code;
  Logit("SETUP::Uninstall the copy reported nothing: its exit code counts\n");
  WaitForSingleObject(process, INFINITE);
  DWORD exit = 0;
  // A copy whose end cannot be told may have removed part of the product.
  return GetExitCodeProcess(process, &exit) ? (int)exit : SETUPEXIT_PARTIAL;
}

// Copies the program and its language libraries into a new folder below TEMP, starts the copy
// there and waits for it; false when that is not possible and the removal must run from the
// installed folder. The mutex is handed over to the copy: released before it starts, taken back
// if it did not.
bool Relaunch(const STRING& ownPath, const STRING& temp, HANDLE* mutex, int* exitCode) {
  if (temp.IsEmpty() || !FILENAME(temp).IsDirectory()) return false;
  STRINGARRAY files;
  OSYS::ListFiles(gUninstallPath, "setup*.dll", &files, false);
  if (files.Count() < 2) return false;
  STRING folder = TEMPFOLDER::MakeNew(temp, kRemovalFolderPrefix, false);
  if (folder.IsNull()) return false;
  bool copied = FILENAME(ownPath).CopyTo(FILENAME(folder, FILENAME(ownPath).GetName()), true);
  for (int i = 0; i < files.Count(); i++) {
    FILENAME library(*files.GetItem(i));
    if (!library.CopyTo(FILENAME(folder, library.GetName()), true)) copied = false;
  }
  if (!copied) return false;

  STRING logFile = FullLogFileName();
  STRING arguments = RelaunchArguments(logFile);
  // The copy deletes this program and its libraries once this instance has ended.
  HANDOFF handoff;
  bool reporting = handoff.Make();
  if (reporting)
    arguments.Append(handoff.Argument(FILENAME(ownPath).GetPath() == FILENAME(gUninstallPath)).Safe());
  Logit("SETUP::Uninstall starting the copy in %s: %s\n", folder.Safe(), arguments.Safe());
  // Both processes cannot write the log at once: the copy continues it while this one waits.
  if (logFile.HasText()) LogitOption("/LOGITCLOSE");
  if (*mutex != INVALID_HANDLE_VALUE) CloseHandle(*mutex);
  *mutex = nullptr;
  PRODUCTLOCK::Release();
  int code = SP_NOEXITCODE;
  PROCESS_INFORMATION copy = {};
  bool started = OSYS::StartProgram(FILENAME(folder, kRelaunchProgram), arguments, folder, STRING(""),
                                    reporting ? SP_INHERIT : SP_SYNC, reporting ? &copy : nullptr, &code);
  handoff.CloseCopysEnds();
  if (started && reporting) {
    code = ReportedExitCode(handoff.Read, copy.hProcess);
    CloseHandle(copy.hThread);
    CloseHandle(copy.hProcess);
  }
  handoff.Close();
  // The copy logs again only after this instance has ended.
  if (logFile.HasText()) LogitOption(("/LOGITKEEP:" || logFile).Text());
  if (!started) {
    Logit("SETUP::Uninstall the copy in %s did not start\n", folder.Safe());
    *mutex = TakeRemovalMutex(false);
    return false;
  }
  // A copy whose end cannot be told may have removed part of the product.
  *exitCode = code == SP_NOEXITCODE ? SETUPEXIT_PARTIAL : code;
  Logit("SETUP::Uninstall the copy in %s reported exit code %d\n", folder.Safe(), *exitCode);
  return true;
}

// The copy's end of the handoff, from its switch: the pipe and the first instance's process.
struct REPORTTO {
  HANDLE Pipe = nullptr;
  HANDLE FirstInstance = nullptr;
  bool FromInstallFolder = false;
};

REPORTTO ReadHandoff() {
  REPORTTO to;
  STRING value = GetArgValue(kHandoffSwitch, 0);
  if (value.IsEmpty()) return to;
  unsigned long pipe = strtoul(value.Token(0, ",", TOKEN_NOTNULL).Safe(), nullptr, 10);
  unsigned long process = strtoul(value.Token(1, ",", TOKEN_NOTNULL).Safe(), nullptr, 10);
  DWORD flags = 0;
  // Only handles this process really inherited are used: the pipe must be one.
  if (pipe && GetHandleInformation((HANDLE)(UINT_PTR)pipe, &flags) &&
      GetFileType((HANDLE)(UINT_PTR)pipe) == FILE_TYPE_PIPE)
    to.Pipe = (HANDLE)(UINT_PTR)pipe;
  if (process && GetHandleInformation((HANDLE)(UINT_PTR)process, &flags))
    to.FirstInstance = (HANDLE)(UINT_PTR)process;
  to.FromInstallFolder = value.Token(2, ",", TOKEN_NOTNULL) == "1";
  // Programs this copy starts get neither.
  for (HANDLE h : {to.Pipe, to.FirstInstance})
    if (h) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  Logit("SETUP::Uninstall reports to the first instance: pipe %d, process %d, its folder %d\n",
        to.Pipe != nullptr, to.FirstInstance != nullptr, (int)to.FromInstallFolder);
  return to;
}

// The files of the install folder that the first instance holds while it waits for this copy:
// the program and the libraries it copied beside this one, and the hook library it loaded.
void NoteFirstInstanceFiles(const STRING& ownPath) {
  std::vector<STRING> names;
  STRINGARRAY copied;
  OSYS::ListFiles(FILENAME(ownPath).GetPath(), "*.*", &copied, false);
  for (int i = 0; i < copied.Count(); i++) names.push_back(FILENAME(*copied.GetItem(i)).GetName());
  names.push_back(STRING(kHookLibrary));
  Leftovers().HeldByFirstInstance(gUninstallPath, names);
}

// Reports `exitCode` to the first instance; then, once it has ended, deletes what it held.
// Returns the code for this process, which also counts what must wait for a restart now.
SETUPEXIT ReportAndFinish(REPORTTO& to, SETUPEXIT exitCode) {
  STRING logFile = FullLogFileName();
  if (to.Pipe) {
    Logit("SETUP::Uninstall reports exit code %d to the first instance\n", (int)exitCode);
    // The first instance writes its last lines into the same log, which one process at a time
    // can have open.
    bool reopen = to.FirstInstance && logFile.HasText();
    if (reopen) LogitOption("/LOGITCLOSE");
    DWORD code = (DWORD)exitCode, written = 0;
    if (!WriteFile(to.Pipe, &code, sizeof code, &written, nullptr))
      Logit("SETUP::Uninstall the first instance takes no report: %s\n",
            OSYS::FormatError(OSYS_LASTERROR).Safe());
    CloseHandle(to.Pipe);
    to.Pipe = nullptr;
    if (to.FirstInstance) {
      DWORD waited = WaitForSingleObject(to.FirstInstance, kFirstInstanceEndMs);
      if (reopen) LogitOption(("/LOGITKEEP:" || logFile).Text());
      Logit("SETUP::Uninstall the first instance %s\n",
            waited == WAIT_OBJECT_0 ? "ended" : "is still running");
    }
  }
  if (to.FirstInstance) CloseHandle(to.FirstInstance);
  to.FirstInstance = nullptr;
  if (Leftovers().HasDeferred()) {
    Leftovers().RemoveDeferred();
    if (exitCode == SETUPEXIT_DONE && RUNOUTCOME::RestartNeeded()) exitCode = SETUPEXIT_RESTARTNEEDED;
  }
  return exitCode;
}

// The copy cannot delete itself: when it runs from its own folder below TEMP, the system
// deletes the files of that folder and then the folder at the next restart.
void ScheduleTempCopyDeletion(const STRING& ownPath, const STRING& temp) {
  FILENAME folder = FILENAME(ownPath).GetPath();
  if (temp.IsEmpty() || !FILENAME(temp).IsDirectory() || !(folder.GetPath() == FILENAME(temp)))
    return;
  STRING name = folder.GetName();
  int prefix = (int)sizeof kRemovalFolderPrefix - 1;
  if (name.Length() <= prefix || !(name.Left(prefix) == kRemovalFolderPrefix)) return;
  TEMPFOLDER::DeleteAtRestart(folder, false);
}

// The removal wizard's result: 1 when the last step was closed, 0 when it was cancelled.
int RunWizard(const STRING& title) {
  SETUP::ChooseUninstallHook(gUninstallKey);
  STEP steps[UNINSTALL_STEPS];
  UNINSTALL::BuildSteps(steps, HasUsableMailSetting());
  SETUPDIALOGBOX wizard(title.Text(), OSYS::GetStringFromResource(IDS_REMOVE_CANCEL).Text(), -1);
  INT_PTR window = reinterpret_cast<INT_PTR>(wizard.Hwnd());
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKUNINSTALLSTART, 0, window, 0, 0,
                          reinterpret_cast<INT_PTR>(gUninstallKey.Text()));
  wizard.Hook = fpNewSetupHook;
  wizard.ProductName = gUninstallAppName;
  int result = wizard.Run(steps, STEPFINISH);
  Logit("SETUP::Uninstall wizard returned %d\n", result);
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKUNINSTALLDONE, 0);
  return result;
}

}  // namespace

int Uninstall(const char* ownPathArgument) {
  // The program's own module when the argument does not name it with its folder.
  STRING ownPath = ownPathArgument ? STRING(ownPathArgument) : STRING();
  if (!FILENAME(ownPath).IsAbsolute()) ownPath = OSYS::GetModuleName();
  Logit("SETUP::Uninstall own path= %s\n", ownPath.Safe());
  bool relaunched = TestArg("FINAL");
  REPORTTO reportTo;
  if (relaunched) reportTo = ReadHandoff();
  ReadRecord();
  // A hook library reads the run's silence as it reads any key.
  int silent = WINOXLAN::Silent();
  gSetupConfig.Get("SetupSilent") = STRING(silent == 2 ? "2" : silent == 1 ? "1" : "0");

  STRING title = SETUP::ProductCaption(IDS_REMOVE_TITLE, gUninstallAppName);
  HANDLE mutex = TakeRemovalMutex(relaunched);
  if (!mutex) {
    // The copy in TEMP reports to its first instance, which has already said what happens.
    if (!relaunched) PRODUCTLOCK::TellBusy(title, gUninstallAppName);
    return ReportAndFinish(reportTo, SETUPEXIT_BUSY);
  }

  if (gUninstallPath.IsEmpty() || gUninstallKey.IsEmpty()) {
    Logit("SETUP::Uninstall no uninstall record for the key '%s'\n", gUninstallKey.Safe());
    WINOXLAN::ErrorMsgBox(nullptr, title.Safe(),
                          "Files missing or this software has already been uninstalled!");
    return ReportAndFinish(reportTo, SETUPEXIT_NOSTART);
  }
  STRING question = OSYS::GetStringFromResource(IDS_REMOVE_CONFIRM);
  question.Replace("$PROGRAM", gUninstallAppName.Safe());
  STRING temp = TEMPFOLDER::Path();

  if (!relaunched) {
    // Whoever starts a silent removal has already decided.
    if (!WINOXLAN::YesNoMsgBox(nullptr, title.Safe(), question.Safe(), true))
      return SETUPEXIT_CANCELLED;
    int exitCode = SETUPEXIT_DONE;
    if (Relaunch(ownPath, temp, &mutex, &exitCode)) return exitCode;
    if (!mutex) return SETUPEXIT_BUSY;
    WINOXLAN::InfoMsgBox(nullptr, title.Safe(), "Cannot copy to temp directory. Local uninstall.");
  }
  // Only a first instance that waits for the report and whose end can be seen leaves its files.
  if (reportTo.Pipe && reportTo.FirstInstance && reportTo.FromInstallFolder)
    NoteFirstInstanceFiles(ownPath);
  int result = RunWizard(title);
  SETUPEXIT exitCode = RUNOUTCOME::RemovalExitCode(result, RUNOUTCOME::Removal(), RUNOUTCOME::RestartNeeded());
  Logit("SETUP::Uninstall wizard result %d, removal %d: exit code %d\n", result,
        (int)RUNOUTCOME::Removal(), (int)exitCode);
  exitCode = ReportAndFinish(reportTo, exitCode);
  ScheduleTempCopyDeletion(ownPath, temp);
  // The mutex handle stays open until the process ends, so the removal keeps its guard.
  (void)mutex;
  return exitCode;
}
