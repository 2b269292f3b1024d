#include "uninstall/uninstalldriver.h"

#include <windows.h>
#include <wincrypt.h>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "hooks/setuphook.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/main.h"
#include "setup/runoutcome.h"
#include "setup/setupconfig.h"
#include "setup/namerules.h"
#include "setup/productlock.h"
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
// The folder below TEMP that one removal creates for its copy: this prefix and a random number.
const char kRemovalFolderPrefix[] = "OxLanRemoval-";
// The first instance ends right after starting the copy; the copy gives it this long to go.
const int kMutexWaitMs = 5000;
const int kMutexPollMs = 100;

// The key from the command line, the record's folder and the product's name.
void ReadRecord() {
  gUninstallKey = GetArgValue("REMOVE", 0);
  if (gUninstallKey.IsEmpty()) return;
  REGISTRY record(gUninstallKey.Text(), UNINSTALL_ROOTKEY, 0);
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

STRING TempFolder() {
  char buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("TEMP", buffer, sizeof buffer);
  return n > 0 && n < sizeof buffer ? STRING(buffer) : STRING();
}

// The switches of this run that the copy in TEMP must see as well: how silent it is, the
// removal of everything, and the log, which the copy continues in the same file.
STRING RelaunchArguments(const STRING& logFile) {
  STRING arguments = "-remove \"" || gUninstallKey || "\" -final";
  int silent = WINOXLAN::Silent();
  if (silent) arguments.Append(silent == 2 ? " /VERYSILENT" : " /SILENT");
  if (TestArg("PURGE")) arguments.Append(" /PURGE");
  if (logFile.HasText()) arguments = arguments || " \"/LOGITKEEP:" || logFile || "\"";
  return arguments;
}

// The log file with its folder, for a copy that runs in another folder.
STRING FullLogFileName() {
  STRING name = LogitFileName();
  if (name.IsNull()) return name;
  return FILENAME(gProgramDir, name);
}

// "setup*.dll": a language library of the program.
bool IsLanguageLibrary(const STRING& name) {
  return name.Length() >= 9 && name.Left(5) == "setup" && name.Right(4) == ".dll";
}

// The installed program and its language library stay in use while this instance waits for the
// copy: when they are all that is left of the folder, the system deletes them and the folder at
// the next restart.
void ScheduleOwnDeletion(const STRING& ownPath) {
  FILENAME own(ownPath);
  if (!(own.GetPath() == FILENAME(gUninstallPath))) return;
  STRINGARRAY left;
  OSYS::ListFiles(gUninstallPath, "*", &left, true);
  if (left.Count() == 0) return;
  for (int i = 0; i < left.Count(); i++) {
    STRING name = FILENAME(*left.GetItem(i)).GetName();
    if (!(name == own.GetName()) && !IsLanguageLibrary(name)) return;
  }
  left.Add(FILENAME(gUninstallPath));
  for (int i = 0; i < left.Count(); i++) {
    const STRING& path = *left.GetItem(i);
    BOOL ok = MoveFileExA(path.Text(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    Logit("SETUP::Uninstall delete at restart %s ok= %d\n", path.Safe(), ok ? 1 : 0);
  }
}

// 32 random bits for a folder name nobody can guess in advance.
DWORD RandomNumber() {
  DWORD number = 0;
  HCRYPTPROV provider = 0;
  if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    if (!CryptGenRandom(provider, sizeof number, reinterpret_cast<BYTE*>(&number))) number = 0;
    CryptReleaseContext(provider, 0);
  }
  if (number == 0) {
    // Without the system's generator: the counter, the clock and the process id mixed.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    number = counter.LowPart ^ (DWORD)(counter.HighPart * 2654435761u) ^ GetTickCount() ^
             (GetCurrentProcessId() << 16);
  }
  return number;
}

// A new folder below TEMP for this removal's copy, created here and never one that existed:
// a file prepared in TEMP under the program's name cannot be started in its place. Null when
// no folder can be made.
STRING MakeRemovalFolder(const STRING& temp) {
  for (int attempt = 0; attempt < 16; attempt++) {
    STRING name;
    name.Format("%s%08lX", kRemovalFolderPrefix, (unsigned long)RandomNumber());
    FILENAME folder(temp, name);
    if (CreateDirectoryA(folder.Text(), nullptr)) {
      Logit("SETUP::Uninstall copy folder %s\n", folder.Safe());
      return folder;
    }
    DWORD error = GetLastError();
    Logit("SETUP::Uninstall copy folder %s not created: %s\n", folder.Safe(),
          OSYS::FormatError((int)error).Safe());
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  return STRING();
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
  STRING folder = MakeRemovalFolder(temp);
  if (folder.IsNull()) return false;
  bool copied = FILENAME(ownPath).CopyTo(FILENAME(folder, FILENAME(ownPath).GetName()), true);
  for (int i = 0; i < files.Count(); i++) {
    FILENAME library(*files.GetItem(i));
    if (!library.CopyTo(FILENAME(folder, library.GetName()), true)) copied = false;
  }
  if (!copied) return false;

  STRING logFile = FullLogFileName();
  STRING arguments = RelaunchArguments(logFile);
  Logit("SETUP::Uninstall starting the copy in %s: %s\n", folder.Safe(), arguments.Safe());
  // Both processes cannot write the log at once: the copy continues it while this one waits.
  if (logFile.HasText()) LogitOption("/LOGITCLOSE");
  if (*mutex != INVALID_HANDLE_VALUE) CloseHandle(*mutex);
  *mutex = nullptr;
  PRODUCTLOCK::Release();
  int code = SP_NOEXITCODE;
  bool started = OSYS::StartProgram(FILENAME(folder, kRelaunchProgram), arguments, folder,
                                    STRING(""), SP_SYNC, nullptr, &code);
  if (logFile.HasText()) LogitOption(("/LOGITKEEP:" || logFile).Text());
  if (!started) {
    Logit("SETUP::Uninstall the copy in %s did not start\n", folder.Safe());
    *mutex = TakeRemovalMutex(false);
    return false;
  }
  // A copy whose end cannot be told may have removed part of the product.
  *exitCode = code == SP_NOEXITCODE ? SETUPEXIT_PARTIAL : code;
  Logit("SETUP::Uninstall the copy in %s ended with exit code %d\n", folder.Safe(), *exitCode);
  if (*exitCode == SETUPEXIT_DONE) ScheduleOwnDeletion(ownPath);
  return true;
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
  STRINGARRAY files;
  OSYS::ListFiles(folder, "*.*", &files, false);
  files.Add(folder);
  for (int i = 0; i < files.Count(); i++) {
    const STRING& path = *files.GetItem(i);
    BOOL ok = MoveFileExA(path.Text(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    Logit("SETUP::Uninstall delete at restart %s ok= %d\n", path.Safe(), ok ? 1 : 0);
  }
}

// The removal wizard's result: 1 when the last step was closed, 0 when it was cancelled.
int RunWizard(const STRING& title) {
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
  return result;
}

}  // namespace

int Uninstall(const char* ownPathArgument) {
  // The program's own module when the argument does not name it with its folder.
  STRING ownPath = ownPathArgument ? STRING(ownPathArgument) : STRING();
  if (!FILENAME(ownPath).IsAbsolute()) ownPath = OSYS::GetModuleName();
  Logit("SETUP::Uninstall own path= %s\n", ownPath.Safe());
  bool relaunched = TestArg("FINAL");
  ReadRecord();
  // A hook library reads the run's silence as it reads any key.
  int silent = WINOXLAN::Silent();
  gSetupConfig.Get("SetupSilent") = STRING(silent == 2 ? "2" : silent == 1 ? "1" : "0");

  STRING title = OSYS::GetStringFromResource(IDS_REMOVE_TITLE);
  title.Replace("OxLan", gUninstallAppName.Safe());
  HANDLE mutex = TakeRemovalMutex(relaunched);
  if (!mutex) return SETUPEXIT_BUSY;

  if (gUninstallPath.IsEmpty() || gUninstallKey.IsEmpty()) {
    Logit("SETUP::Uninstall no uninstall record for the key '%s'\n", gUninstallKey.Safe());
    WINOXLAN::ErrorMsgBox(nullptr, "OxLan Uninstall",
                          "Files missing or this software has already been uninstalled!");
    return SETUPEXIT_NOSTART;
  }
  STRING question = OSYS::GetStringFromResource(IDS_REMOVE_CONFIRM);
  question.Replace("$PROGRAM", gUninstallAppName.Safe());
  STRING temp = TempFolder();

  if (!relaunched) {
    // Whoever starts a silent removal has already decided.
    if (!WINOXLAN::YesNoMsgBox(nullptr, title.Safe(), question.Safe(), true))
      return SETUPEXIT_CANCELLED;
    int exitCode = SETUPEXIT_DONE;
    if (Relaunch(ownPath, temp, &mutex, &exitCode)) return exitCode;
    if (!mutex) return SETUPEXIT_BUSY;
    WINOXLAN::InfoMsgBox(nullptr, "Uninst", "Cannot copy to temp directory. Local uninstall.");
  }
  int result = RunWizard(title);
  SETUPEXIT exitCode = RUNOUTCOME::RemovalExitCode(result, RUNOUTCOME::Removal(), RUNOUTCOME::RestartNeeded());
  Logit("SETUP::Uninstall wizard result %d, removal %d: exit code %d\n", result,
        (int)RUNOUTCOME::Removal(), (int)exitCode);
  ScheduleTempCopyDeletion(ownPath, temp);
  // The mutex handle stays open until the process ends, so the removal keeps its guard.
  (void)mutex;
  return exitCode;
}
