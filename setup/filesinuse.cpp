#include "setup/filesinuse.h"

#include <windows.h>

#include <memory>

#include "archive/unzipper.h"
#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/restartmanager.h"
#include "resources/strings.h"
#include "setup/copyjournal.h"
#include "setup/namerules.h"
#include "setup/payloadcheck.h"
#include "setup/runoutcome.h"
#include "setup/setupconfig.h"
#include "toolkit/msgbox.h"
#include "toolkit/windows_win32.h"
#include "uninstall/removalworker.h"
#include "uninstall/uninstalldriver.h"

namespace {

// Where the entries that wait for the restart are extracted first, inside the install folder
// (so on its volume): from there each goes beside its old file under a temporary name.
const char kStagingFolder[] = "~setup-restart.tmp";

// A replacement that waits for the restart: the new file, and the file it replaces.
struct REPLACEMENT {
  STRING Beside;
  STRING Target;
};

STRING gLibrary;  // null: the system folder's library
// The session from the question until the end of the copy or the removal; the main thread
// does not touch it meanwhile.
std::unique_ptr<RESTARTMANAGER> gSession;
bool gHoldersFound = false;
bool gClosed = false;
std::vector<REPLACEMENT> gReplacements;
bool gRestartChosen = false;

// The interactive question: the programs by name, close them or not.
struct QUESTION {
  const std::vector<RMPROGRAM>* Programs;
  int TextId;
  bool Close;
};

INT_PTR CALLBACK QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  QUESTION* q = reinterpret_cast<QUESTION*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      q = reinterpret_cast<QUESTION*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, (LONG_PTR)q);
      STRING text = OSYS::GetStringFromResource(q->TextId);
      text.Replace("$PROGRAM", ConfigText(gSetupConfig, "AppName").Safe());
      SetDlgItemTextA(dialog, IDC_INUSE_TEXT, text.Safe());
      for (const RMPROGRAM& program : *q->Programs)
        SendDlgItemMessageA(dialog, IDC_INUSE_LIST, LB_ADDSTRING, 0, (LPARAM)program.Name.Safe());
      CheckRadioButton(dialog, IDC_INUSE_CLOSE, IDC_INUSE_KEEP,
                       q->Close ? IDC_INUSE_CLOSE : IDC_INUSE_KEEP);
      SetForegroundWindow(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        q->Close = IsDlgButtonChecked(dialog, IDC_INUSE_CLOSE) == BST_CHECKED;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Closing the box keeps the programs running: nothing is closed without a yes.
      if (LOWORD(wParam) == IDCANCEL) {
        q->Close = false;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// True when the programs are to be closed: asked in an interactive run (the policy is the
// preset answer), the policy in a silent one.
bool DecideClose(const std::vector<RMPROGRAM>& programs, CLOSEPOLICY policy, bool removal) {
  if (WINOXLAN::Silent()) return policy != CLOSE_NEVER;
  QUESTION q = {&programs, removal ? IDS_INUSE_REMOVAL : IDS_INUSE_COPY, policy != CLOSE_NEVER};
  // Asked from the worker thread, like the retry question: a box of its own, without owner.
  INT_PTR result = DialogBoxParamA(WINDOW::ResourceInstance(), MAKEINTRESOURCEA(IDD_FILESINUSE), nullptr,
                                   QuestionProc, (LPARAM)&q);
  if (result <= 0)
    Logit("SETUP::FilesInUse the question could not be shown (error %lu): the programs stay\n",
          GetLastError());
  return result > 0 && q.Close;
}

// Finds the holders of `paths` and closes them as decided.
void Before(const std::vector<STRING>& paths, bool removal) {
  gSession.reset();
  gHoldersFound = gClosed = false;
  if (paths.empty()) return;
  STRING library = gLibrary.IsNull() ? RESTARTMANAGER::SystemLibrary() : gLibrary;
  gSession.reset(new RESTARTMANAGER(library));
  std::vector<RMPROGRAM> programs;
  if (!gSession->Register(paths) || !gSession->List(&programs)) {
    Logit("SETUP::FilesInUse no list of the programs in use\n");
    return;
  }
  if (programs.empty()) return;
  gHoldersFound = true;
  CLOSEPOLICY policy = FILESINUSE::RunPolicy();
  bool close = DecideClose(programs, policy, removal);
  Logit("SETUP::FilesInUse %d programs hold files: %s\n", (int)programs.size(),
        close ? "closing them" : "they stay");
  if (!close) return;
  gClosed = true;
  if (!gSession->Shutdown(policy == CLOSE_FORCE)) {
    // What stays open is replaced or deleted at the restart.
    std::vector<RMPROGRAM> left;
    if (gSession->List(&left)) Logit("SETUP::FilesInUse %d programs did not close\n", (int)left.size());
  }
}

// A file that another program holds: it cannot be opened for writing while it is shared so.
bool InUse(const STRING& path) {
  HANDLE file = CreateFileA(path.Safe(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The first free name "<path>.<n>.new" beside `path`.
STRING FreeNameBeside(const STRING& path) {
  for (int n = 1;; n++) {
    STRING name;
    name.Format("%s.%d.new", path.Safe(), n);
    if (!FILENAME(name).Exists()) return name;
  }
}

// Removes the staging folders of `entry` inside `staging`, innermost first, as far as empty.
void RemoveStaging(const STRING& staging, const char* entry) {
  STRING relative(entry);
  for (int i = relative.Length() - 1; i > 0; i--) {
    char c = relative.At(i);
    if (c == '\\' || c == '/') FILENAME(staging || "\\" || relative.Left(i)).RmDir();
  }
  FILENAME(staging).RmDir();
}

}  // namespace

CLOSEPOLICY FILESINUSE::Policy(const STRING& configured, bool noClose, bool close, bool force) {
  if (noClose) return CLOSE_NEVER;
  if (force) return CLOSE_FORCE;
  if (close) return CLOSE_GRACEFUL;
  if (configured.IsNull()) return CLOSE_GRACEFUL;
  STRING value = configured;
  value.Trim();
  if (value == "0") return CLOSE_NEVER;
  if (value == "2") return CLOSE_FORCE;
  return CLOSE_GRACEFUL;
}

CLOSEPOLICY FILESINUSE::RunPolicy() {
  CLOSEPOLICY policy = Policy(gSetupConfig.Get("CloseApplications"), TestArg("NOCLOSEAPPLICATIONS"),
                              TestArg("CLOSEAPPLICATIONS"), TestArg("FORCECLOSEAPPLICATIONS"));
  Logit("SETUP::FilesInUse close policy %d\n", (int)policy);
  return policy;
}

STRING FILESINUSE::Switches() {
  STRING switches("");
  for (const char* name : {"NOCLOSEAPPLICATIONS", "CLOSEAPPLICATIONS", "FORCECLOSEAPPLICATIONS"})
    if (TestArg(name)) switches = switches || " /" || name;
  return switches;
}

void FILESINUSE::UseLibrary(const STRING& path) { gLibrary = path; }

void FILESINUSE::BeforeCopy() {
  gReplacements.clear();
  std::vector<STRING> paths;
  char name[MAX_PATH + 4];
  for (const PAYLOADARCHIVE& payload : kPayloadArchives) {
    if (!FILENAME(payload.name).Exists()) continue;
    UNZIPPER listing(payload.name, "", "");
    for (int i = 0; listing.Entry(i, name), name[0]; i++) {
      STRING target = UNZIPPER::TargetPath(gInstallDir, STRING(name));
      FILENAME file(target);
      // Only a file that is there can be held.
      if (file.Exists() && !file.IsDirectory()) paths.push_back(target);
    }
  }
  Logit("SETUP::FilesInUse the copy replaces %d files\n", (int)paths.size());
  Before(paths, false);
}

void FILESINUSE::BeforeRemoval(const STRING& folder, const STRING& files, const STRING& protect) {
  std::vector<STRING> paths;
  STRINGARRAY entries(files, "|");
  for (int i = 0; i < entries.Count(); i++) {
    const STRING& entry = *entries.GetItem(i);
    if (!entry.HasText() || REMOVAL::IsProtectedEntry(entry, protect)) continue;
    STRING path = NAMERULES::JoinInside(folder, entry);
    if (!path.IsNull() && FILENAME(path).Exists()) paths.push_back(path);
  }
  Logit("SETUP::FilesInUse the removal deletes %d files\n", (int)paths.size());
  Before(paths, true);
}

bool FILESINUSE::HoldersFound() { return gHoldersFound; }

bool FILESINUSE::WriteBeside(UNZIPPER& unzipper, const char* entry, COPYJOURNAL& journal) {
  if (!gHoldersFound || OSYS::GetOSType() < 1) return false;
  STRING target = UNZIPPER::TargetPath(gInstallDir, STRING(entry));
  if (!FILENAME(target).Exists() || !InUse(target)) return false;
  STRING staging = gInstallDir || "\\" || kStagingFolder;
  int proceeded = 0;
  if (!unzipper.Extract(entry, staging.Safe(), &proceeded) || !proceeded) {
    Logit("SETUP::FilesInUse %s could not be extracted for the restart\n", entry);
    RemoveStaging(staging, entry);
    return false;
  }
  STRING staged = UNZIPPER::TargetPath(staging, STRING(entry));
  STRING beside = FreeNameBeside(target);
  bool moved = journal.Prepare(beside) &&
               MoveFileExA(staged.Safe(), beside.Safe(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
  Logit("SETUP::FilesInUse %s is in use: the new file %s %s\n", target.Safe(), beside.Safe(),
        moved ? "waits for the restart" : "could not be written");
  if (!moved) FILENAME(staged).Remove();
  RemoveStaging(staging, entry);
  if (!moved) return false;
  gReplacements.push_back({beside, target});
  return true;
}

bool FILESINUSE::ScheduleReplacements() {
  bool ok = true;
  for (const REPLACEMENT& r : gReplacements) {
    bool registered = MoveFileExA(r.Beside.Safe(), r.Target.Safe(),
                                  MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (registered) {
      RUNOUTCOME::NoteRestartNeeded(r.Target.Safe());
    } else {
      Logit("SETUP::FilesInUse %s cannot be replaced at the restart: %s\n", r.Target.Safe(),
            OSYS::FormatError(-4711).Safe());
      ok = false;
    }
  }
  gReplacements.clear();
  return ok;
}

void FILESINUSE::After(bool restartPrograms) {
  if (gSession && gClosed && restartPrograms && ConfigFlag(gSetupConfig, "RestartApplications", "0"))
    gSession->Restart();
  gSession.reset();
  gClosed = false;
}

void FILESINUSE::OfferRestart(HWND page) {
  if (!page || !RUNOUTCOME::RestartNeeded() || WINOXLAN::Silent() || TestArg("NORESTART")) return;
  // Below what the page's template shows: the note and the two choices, "later" preset.
  RECT area;
  GetClientRect(page, &area);
  RECT unit = {0, 0, 4, 8};
  MapDialogRect(page, &unit);
  int line = unit.bottom + unit.bottom / 2, left = unit.right * 14 / 4;
  int width = area.right - 2 * left, top = area.bottom - 4 * line;
  HFONT font = (HFONT)SendMessageA(page, WM_GETFONT, 0, 0);
  struct {
    int id, style, rows;
    const char* className;
  } controls[] = {
      {IDS_RESTART_NOTE, SS_NOPREFIX, 2, "STATIC"},
      {IDC_RESTART_NOW, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1, "BUTTON"},
      {IDC_RESTART_LATER, BS_AUTORADIOBUTTON, 1, "BUTTON"},
  };
  for (const auto& c : controls) {
    HWND control = CreateWindowExA(0, c.className, OSYS::GetStringFromResource(c.id).Safe(),
                                   WS_CHILD | WS_VISIBLE | c.style, left, top, width, line * c.rows,
                                   page, (HMENU)(INT_PTR)c.id, nullptr, nullptr);
    if (!control) Logit("SETUP::FilesInUse the restart choice %d not made (error %lu)\n", c.id, GetLastError());
    if (control && font) SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
    top += line * c.rows;
  }
  CheckRadioButton(page, IDC_RESTART_NOW, IDC_RESTART_LATER, IDC_RESTART_LATER);
}

void FILESINUSE::TakeRestartChoice(HWND page) {
  gRestartChosen = page && GetDlgItem(page, IDC_RESTART_NOW) &&
                   IsDlgButtonChecked(page, IDC_RESTART_NOW) == BST_CHECKED;
  if (gRestartChosen) Logit("SETUP::FilesInUse the user chose to restart now\n");
}

void FILESINUSE::RestartIfChosen() {
  if (!gRestartChosen || WINOXLAN::Silent() || TestArg("NORESTART")) return;
  // Restarting needs the shutdown privilege enabled in the process's token.
  HANDLE token = nullptr;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token) &&
      LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  if (token) CloseHandle(token);
  BOOL ok = ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                                          SHTDN_REASON_FLAG_PLANNED);
  Logit("SETUP::FilesInUse restart of the computer %s (error %lu)\n", ok ? "begun" : "FAILED",
        ok ? 0UL : GetLastError());
}
