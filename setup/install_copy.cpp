// The copy step: its page with the progress bar, and the worker that installs the payload,
// the extra files, the file types and the uninstall record around a stop of the service.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <vector>

#include "archive/unzipper.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "setup/copyfailure.h"
#include "setup/copyjournal.h"
#include "setup/exitcodes.h"
#include "setup/filesinuse.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/runoutcome.h"
#include "setup/namerules.h"
#include "setup/payloadcheck.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/systemfolders.h"
#include "setup/uninstallrecord.h"
#include "toolkit/msgbox.h"
#include "toolkit/windows_win32.h"

namespace {

// A silent run retries an entry that cannot be written a few times, with a pause between: a
// file in use may free itself. Then the copy fails.
const int kSilentRetries = 3;
const int kSilentRetryPauseMs = 2000;

// What the worker needs; lives in CopyStep's frame until the worker has been joined.
struct COPYWORKER {
  SETUPDIALOGBOX* frame;
  PROGRESSBAR* progress;
  DATADIALOG* page;
  volatile LONG asking;   // the cancel question is open: the copy waits for its answer
  volatile LONG stop;     // the user confirmed a cancel: stop after the entry in hand
  volatile LONG copying;  // until the files are in place a cancel stops and rolls back
  COPYJOURNAL* journal;   // begun before the worker starts: no copy runs without one
};

enum COPYEND { COPY_DONE, COPY_GAVEUP, COPY_STOPPED, COPY_DAMAGED };

// The entry that ended a copy (given up or damaged), and why.
struct COPYFAULT {
  STRING entry;
  const char* archive = "";
  COPYFAILURE failure = COPYFAILURE_OTHER;
};

HWND FrameButton(const COPYWORKER& w, int id) { return GetDlgItem(w.frame->hWnd, id); }

// The worker changes the wizard only through messages, which the page loop serves.
void EnableFrameButton(const COPYWORKER& w, int id, bool enable) {
  EnableWindow(FrameButton(w, id), enable ? TRUE : FALSE);
}

void SetPageText(const COPYWORKER& w, int stringId) {
  STRING text = OSYS::GetStringFromResource(stringId);
  SendDlgItemMessageA(w.page->hWnd, IDC_COPY_TEXT, WM_SETTEXT, 0, (LPARAM)text.Safe());
}

double Now() {
  int64_t counter = 0, frequency = 1;
  OSYS::GetPerfCounter(&counter, &frequency);
  return frequency ? (double)counter / (double)frequency : 0.0;
}

// Where the extraction's time goes, logged once at its end.
struct COPYTIMES {
  double expect = 0, guard = 0, extract = 0, progress = 0, total = 0;
  int entries = 0;
};

struct GUARDCONTEXT {
  COPYJOURNAL* journal;
  COPYTIMES* times;
};

// Posted, not sent: the worker does not wait for the page's thread to draw the bar, and the
// positions still arrive in their order.
void ShowProgress(const COPYWORKER& w, int position) {
  PostMessageA(w.progress->hWnd, PBM_SETPOS, (WPARAM)position, 0);
}

// The journal's guard: the target of an entry is recorded (or kept aside) before it is written.
bool KeepAside(void* context, const char* targetPath) {
  GUARDCONTEXT& c = *static_cast<GUARDCONTEXT*>(context);
  double start = Now();
  bool ok = c.journal->Prepare(STRING(targetPath));
  c.times->guard += Now() - start;
  return ok;
}

bool EndsWithDummy(const char* name) {
  size_t n = strlen(name);
  return n >= 9 && STRING::Compare(name + n - 9, "dummy.tmp") == 0;
}

// The caption of the step's boxes: the product's, as the wizard's.
STRING BoxCaption() { return SETUP::ProductCaption(IDS_SETUP_CAPTION, ConfigText(gSetupConfig, "AppName")); }

// The retry question for an entry that could not be extracted, with the reason; true for Yes.
// `attempt` counts the failures of this entry from 1.
bool AskRetry(const char* entry, int attempt, const STRING& reason) {
  STRING text = OSYS::GetStringFromResource(IDS_COPY_RETRY);
  text.Replace("$FILE", entry);
  text.Replace("$REASON", reason.Safe());
  text.Replace("$PROGRAM", ConfigText(gSetupConfig, "AppName").Safe());
  bool silentAnswer = attempt <= kSilentRetries;
  if (WINOXLAN::Silent() && silentAnswer) OSYS::Sleep(kSilentRetryPauseMs);
  return WINOXLAN::YesNoMsgBox(nullptr, BoxCaption().Safe(), text.Safe(), silentAnswer);
}

// Announces the targets of all entries to the journal in one flushed write, before anything is
// written: a flush later, with the payload's data waiting to go to the disk, waits for that
// data too (groups of 256 cost 6 to 10 ms a flush here). Refused entries are not named.
void ExpectAll(UNZIPPER& unzipper, COPYJOURNAL& journal) {
  std::vector<STRING> targets;
  char name[MAX_PATH + 4];
  for (int i = 0; unzipper.Entry(i, name), name[0]; i++) {
    STRING written = unzipper.WrittenName(name, gInstallDir.Safe());
    if (!written.IsNull()) targets.push_back(UNZIPPER::TargetPath(gInstallDir, written));
  }
  if (!journal.Expect(targets)) Logit("SETUP::ActualCopy the journal records entry by entry\n");
}

// Extracts every entry of one archive into the install directory and records the names they
// are written under in `installed`; stops when the user gave up on an entry, the data proved
// damaged (`fault` then tells the entry and why) or the user cancelled. An entry whose name
// would leave the install directory is refused before anything is done for it: nothing is made,
// kept, recorded or cleaned up for it.
COPYEND ExtractPayload(const COPYWORKER& w, const PAYLOADARCHIVE& payload, const STRING& askList,
                       const STRING& protectedList, COPYJOURNAL& journal, STRING& installed,
                       COPYTIMES& times, COPYFAULT& fault) {
  double begin = Now();
  UNZIPPER unzipper(payload.name, askList.Safe(), protectedList.Safe());
  GUARDCONTEXT guard = {&journal, &times};
  unzipper.SetGuard(KeepAside, &guard);
  int64_t total = unzipper.Total();
  if (total <= 0) Assert(0, "total>0", "install", 359, nullptr, 0);
  char name[MAX_PATH + 4];
  int64_t done = unzipper.First(name);
  // Each position is sent once: a message to the page's thread per entry cost more than
  // writing a small file, and a repeated position changes nothing on the screen.
  int shown = -1;
  double start = Now();
  ExpectAll(unzipper, journal);
  times.expect += Now() - start;
  for (; name[0]; done += unzipper.Next(name)) {
    const char* why = "";
    STRING written = unzipper.WrittenName(name, gInstallDir.Safe(), &why);
    if (written.IsNull()) {
      Logit("SETUP::ActualCopy refused entry %s of %s: its name would leave %s (%s)\n", name,
            payload.name, gInstallDir.Safe(), why);
      continue;
    }
    double extract = Now();
    int proceeded = 0;
    times.entries++;
    for (int attempt = 1; !unzipper.Extract(name, gInstallDir.Safe(), &proceeded); attempt++) {
      fault.entry = name;
      fault.archive = payload.name;
      fault.failure = ClassifyCopyFailure(unzipper.LastResult(), unzipper.LastSystemError());
      Logit("SETUP::ActualCopy %s could not be extracted from %s: %s (result %d, error %lu)\n", name,
            payload.name, CopyFailureName(fault.failure), unzipper.LastResult(),
            unzipper.LastSystemError());
      // Damaged data reads the same on every try: no question, no restart, the copy ends.
      if (fault.failure == COPYFAILURE_DAMAGED) return COPY_DAMAGED;
      // A file in use is written beside it and replaced at the restart.
      if (FILESINUSE::WriteBeside(unzipper, name, journal)) break;
      // A cancel confirmed meanwhile ends the retries too.
      if (w.stop) return COPY_STOPPED;
      if (!AskRetry(name, attempt, CopyFailureReason(fault.failure, payload.name))) return COPY_GAVEUP;
    }
    // An archive of empty files has no total: the bar then stays where it is.
    double progress = Now();
    times.extract += progress - extract;
    if (payload.progress && total > 0 && (int)(done * 100 / total) != shown) {
      shown = (int)(done * 100 / total);
      ShowProgress(w, shown);
    }
    times.progress += Now() - progress;
    if (EndsWithDummy(written.Safe())) {
      // Assigned, not constructed: a "%...%" in the name is not a shell folder here.
      FILENAME dummy;
      dummy = NAMERULES::JoinInside(gInstallDir, written);
      if (!dummy.IsNull()) dummy.Remove();
    } else {
      if (!installed.IsEmpty()) installed.Append("|");
      installed.Append(written);
    }
    while (w.asking && !w.stop) OSYS::Sleep(50);
    if (w.stop) return COPY_STOPPED;
  }
  times.total += Now() - begin;
  return COPY_DONE;
}

// A copy that failed and was undone: the page says which file failed and why, and so does one
// box (only logged in a silent run); a damaged payload's text names the archive and says to
// obtain the setup again.
void ReportFailure(const COPYWORKER& w, const COPYFAULT& fault) {
  STRING text = OSYS::GetStringFromResource(fault.failure == COPYFAILURE_DAMAGED ? IDS_COPY_DAMAGED
                                                                                 : IDS_COPY_FAILED);
  text.Replace("$FILE", fault.entry.Safe());
  text.Replace("$ARCHIVE", fault.archive);
  text.Replace("$REASON", CopyFailureReason(fault.failure, fault.archive).Safe());
  text.Replace("$PROGRAM", ConfigText(gSetupConfig, "AppName").Safe());
  // The page has room for the first paragraph: which file failed and why.
  int paragraph = text.Pos("\n\n");
  STRING pageText = paragraph >= 0 ? text.Left(paragraph) : text;
  SendDlgItemMessageA(w.page->hWnd, IDC_COPY_TEXT, WM_SETTEXT, 0, (LPARAM)pageText.Safe());
  WINOXLAN::ErrorMsgBox(nullptr, BoxCaption().Safe(), text.Safe());
}

// The CopyToDest files: read-only copies in the way are replaced; failures are ignored. An
// entry that would land outside the install directory is refused. Returns the entries copied,
// "|"-separated, for the record.
STRING CopyExtraFiles(COPYJOURNAL& journal) {
  STRING copiedList("");
  STRING list = ConfigText(gSetupConfig, "CopyToDest");
  STRING element;
  for (int i = 0; !(element = list.Token(i, "|")).IsNull(); i++) {
    if (element.IsEmpty()) continue;
    // The source expands shell strings; one that becomes an absolute path names no file of the
    // distribution folder either.
    FILENAME source(element);
    STRING inside = NAMERULES::JoinInside(gInstallDir, element);
    if (inside.IsNull() || source.IsAbsolute()) {
      Logit("SETUP::ActualCopy CopyToDest %s refused: not a name inside %s\n", element.Safe(),
            gInstallDir.Safe());
      continue;
    }
    FILENAME destination;
    destination = inside;
    if (!journal.Prepare(destination)) {
      Logit("SETUP::ActualCopy CopyToDest %s not copied: its old copy cannot be kept\n", source.Safe());
      continue;
    }
    if (destination.Exists()) destination.SetReadOnly(false);
    bool copied = source.CopyTo(destination, true);
    Logit("SETUP::ActualCopy CopyToDest %s to %s %s\n", source.Safe(), destination.Safe(),
          copied ? "copied" : "not copied");
    if (destination.Exists()) destination.SetReadOnly(false);
    if (copied) copiedList = copiedList.IsEmpty() ? element : copiedList || "|" || element;
  }
  return copiedList;
}

// The install folder is no folder of its own: nothing is copied. The user is told and goes back
// to choose again; a silent run ends as one whose folder the directory page refused.
int RefuseFolder(SETUPDIALOGBOX* frame) {
  Logit("SETUP::CopyStep refused %s: not a folder of its own\n", gInstallDir.Safe());
  if (WINOXLAN::Silent() || !IsWindowVisible(frame->hWnd)) {
    RUNOUTCOME::SetCopy(COPYSTEP_REFUSED);
    return STEPCANCEL;
  }
  STRING text = OSYS::GetStringFromResource(IDS_DIRECTORY_NOT_OWN);
  text.Replace("$DIR", gInstallDir.Safe());
  WINOXLAN::ErrorMsgBox(frame->hWnd, BoxCaption().Safe(), text.Safe());
  return STEPBACK;
}

}  // namespace

unsigned __stdcall SETUP::ActualCopy(void* workerArguments) {
  COPYWORKER& w = *static_cast<COPYWORKER*>(workerArguments);
  INT_PTR frameWindow = reinterpret_cast<INT_PTR>(w.frame->hWnd);
  INT_PTR progressWindow = reinterpret_cast<INT_PTR>(w.progress->hWnd);
  Logit("SETUP::ActualCopy into %s\n", gInstallDir.Safe());
  RUNOUTCOME::SetCopy(COPYSTEP_STARTED);
  SetPageText(w, IDS_COPY_RUNNING);
  // Only a folder this run creates may later be deleted as a whole.
  bool createdFolder = !FILENAME(gInstallDir).IsDirectory();
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKCOPYSTART, 0, frameWindow, progressWindow, 0,
                          gInstallType.ToInt());

  COPYJOURNAL& journal = *w.journal;
  int exitCode = 0;
  bool serviceStopped = SETUP::RunServiceProgram(gInstallDir, "/STOP", &exitCode) && exitCode == 0;
  if (serviceStopped) {
    Logit("SETUP::ActualCopy Application Service was stopped\n");
    journal.ServiceStopped();
  }

  FILESINUSE::BeforeCopy();

  STRING askList = ConfigDefault(gSetupConfig, "AskOverwrite", "");
  STRING protectedList = ConfigDefault(gSetupConfig, "ProtectedFiles", "");
  STRING installed, rootClasses, earlierClasses, copiedFiles("");
  COPYEND end = COPY_DONE;
  COPYTIMES times;
  COPYFAULT fault;
  for (const PAYLOADARCHIVE& payload : kPayloadArchives) {
    if (!payload.required && !FILENAME(payload.name).Exists()) break;
    bool main = payload.required;
    end = ExtractPayload(w, payload, main ? askList : STRING("<NULL>"),
                         main ? protectedList : STRING("<NULL>"), journal, installed, times, fault);
    if (end != COPY_DONE) {
      Logit("SETUP::ActualCopy %s in %s\n",
            end == COPY_STOPPED ? "cancelled" : end == COPY_DAMAGED ? "damaged" : "abandoned", payload.name);
      break;
    }
  }
  Logit("SETUP::ActualCopy %d entries in %.3f s: extraction %.3f s, journal %.3f s ahead and %.3f s "
        "per entry, progress %.3f s, the rest %.3f s\n",
        times.entries, times.total, times.extract - times.guard, times.expect, times.guard, times.progress,
        times.total - times.extract - times.expect - times.progress);
  // A replacement that cannot wait for the restart fails the copy like an entry not written.
  if (end == COPY_DONE && !FILESINUSE::ScheduleReplacements()) end = COPY_GAVEUP;
  if (end == COPY_DONE) {
    copiedFiles = CopyExtraFiles(journal);
    journal.Commit();
  } else {
    // Without a journal nothing could be undone.
    bool restored = journal.Active() && journal.Rollback();
    // The service belongs to the earlier installation, which is back in place.
    if (serviceStopped && SETUP::RunServiceProgram(gInstallDir, "/START", &exitCode))
      Logit("SETUP::ActualCopy Application Service was restarted after the rollback\n");
    RUNOUTCOME::SetCopy(end == COPY_DAMAGED  ? COPYSTEP_DAMAGED
                        : end == COPY_GAVEUP ? COPYSTEP_FAILED
                        : restored           ? COPYSTEP_ROLLEDBACK
                                             : COPYSTEP_STARTED);
  }
  InterlockedExchange(&w.copying, 0);
  if (end == COPY_GAVEUP || end == COPY_DAMAGED) ReportFailure(w, fault);

  bool moveOn = false;
  bool completed = end == COPY_DONE;
  if (completed) {
    RegisterFileTypes(ConfigText(gSetupConfig, "FileTypes"), rootClasses, &earlierClasses);
    ShowProgress(w, 100);
    if (!gSetupConfig.Get("IniKey").IsNull())
      WriteUninstallRecord(installed, rootClasses, createdFolder, copiedFiles, earlierClasses);
    SETUP::CallSetupHook(SETUPHOOK_COPIED, gInstallDir.Safe());
    SETUP::CallNewSetupHook(fpNewSetupHook, HOOKCOPYDONE, 0, frameWindow, progressWindow);
    if (serviceStopped && SETUP::RunServiceProgram(gInstallDir, "/START", &exitCode))
      Logit("SETUP::ActualCopy Application Service was restarted\n");

    bool noCopyComplete = ConfigFlag(gSetupConfig, "NoCopyComplete", "0");
    OSYS::Sleep(500);
    EnableFrameButton(w, IDC_FRAME_NEXT, true);
    if (!noCopyComplete) {
      SetPageText(w, IDS_COPY_DONE);
      SendMessageA(FrameButton(w, IDC_FRAME_NEXT), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      SendMessageA(w.frame->hWnd, WMU_FOCUSCONTROL, IDC_FRAME_NEXT, 0);
    }
    moveOn = noCopyComplete || ConfigFlag(gSetupConfig, "InstallSkipCopyComplete", "0") ||
             WINOXLAN::Silent();
    RUNOUTCOME::SetCopy(COPYSTEP_DONE);
  }
  FILESINUSE::After(true);
  EnableFrameButton(w, IDCANCEL, true);
  // Not after an abandoned copy: moving on would leave a half-installed product unrecorded. A
  // failed copy, said and undone, ends the wizard; so does a silent run, with nobody to press
  // Back or Cancel.
  bool failed = end == COPY_GAVEUP || end == COPY_DAMAGED;
  int command = moveOn ? IDC_FRAME_NEXT : WINOXLAN::Silent() || failed ? IDCANCEL : 0;
  if (command)
    PostMessageA(w.frame->hWnd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 (LPARAM)FrameButton(w, command));
  Logit("SETUP::~ActualCopy %s\n", completed ? "completed" : "rolled back");
  return 0;
}

STRING SETUP::ProductKey() {
  STRING key = ConfigText(gSetupConfig, "IniKey");
  return key.HasText() ? key : ConfigDefault(gSetupConfig, "AppName", "");
}

bool SETUP::RunServiceProgram(const STRING& folder, const char* argument, int* exitCode) {
  FILENAME service(folder, STRING("service.exe"));
  if (!service.Exists() || OSYS::GetOSType() < 1) return false;
  if (exitCode) *exitCode = SP_NOEXITCODE;
  return OSYS::StartProgram(service, STRING(argument), folder, STRING("Oxlan Service-Control"),
                            SP_SYNC, nullptr, exitCode);
}

int CopyStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  HWND pageWindow = page ? page->hWnd : nullptr;
  Logit("SETUP::CopyStep page %08x\n", (unsigned)(UINT_PTR)pageWindow);
  if (!pageWindow) return frame->RunPage();
  // Pages and hooks after the directory page may have changed the folder: the last check
  // before anything is written into it.
  if (!SYSTEMFOLDERS().IsProductFolder(gInstallDir)) return RefuseFolder(frame);

  // The progress bar takes the place and the id of the template's placeholder.
  PROGRESSBAR* progress = new PROGRESSBAR(pageWindow, IDC_COPY_PROGRESS, IDC_COPY_PROGRESS);

  // Cancel stays usable: it stops the copy and undoes what was copied.
  SetFocus(GetDlgItem(frame->hWnd, IDCANCEL));
  const int buttons[] = {IDC_FRAME_BACK, IDC_FRAME_NEXT};
  for (int id : buttons) EnableWindow(GetDlgItem(frame->hWnd, id), FALSE);

  // Everything the copy changes is journaled, so that an interrupted copy can be undone; a copy
  // that could not be undone does not start.
  COPYJOURNAL journal;
  if (!journal.Begin(SETUP::ProductKey(), gInstallDir)) {
    Logit("SETUP::CopyStep no journal can be begun: the setup stops before anything changes\n");
    RUNOUTCOME::SetCopy(COPYSTEP_REFUSED);
    STRING text = OSYS::GetStringFromResource(IDS_COPY_NO_JOURNAL);
    text.Replace("$DIR", COPYJOURNAL::BaseFolder().Safe());
    WINOXLAN::ErrorMsgBox(frame->hWnd, BoxCaption().Safe(), text.Safe());
    frame->CancelConfirmed = true;
    delete progress;
    return STEPCANCEL;
  }
  COPYWORKER worker = {frame, progress, page, 0, 0, 1, &journal};
  HANDLE thread = OSYS::CreateThread(SETUP::ActualCopy, &worker);
  if (!thread) {
    // Without a worker nothing would ever enable the buttons again.
    ASSERT(thread);
    EnableWindow(GetDlgItem(frame->hWnd, IDC_FRAME_BACK), TRUE);
    if (WINOXLAN::Silent())
      PostMessageA(frame->hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   (LPARAM)GetDlgItem(frame->hWnd, IDCANCEL));
  }
  int code;
  for (;;) {
    code = frame->RunWorkPage();
    // A failed copy was told and undone: the wizard ends without asking.
    COPYOUTCOME outcome = RUNOUTCOME::Copy();
    if (code == STEPCANCEL && (outcome == COPYSTEP_FAILED || outcome == COPYSTEP_DAMAGED))
      frame->CancelConfirmed = true;
    if (code != STEPCANCEL || !thread || !worker.copying) break;
    // The frame's question while files are changing; Yes goes on copying.
    InterlockedExchange(&worker.asking, 1);
    bool stay =
        WINOXLAN::YesNoMsgBox(frame->hWnd, frame->GetText().Safe(), frame->CancelQuestion.Safe());
    InterlockedExchange(&worker.asking, 0);
    if (stay) continue;
    Logit("SETUP::CopyStep cancelled while copying\n");
    InterlockedExchange(&worker.stop, 1);
    // The question was asked: the wizard ends without asking again.
    frame->CancelConfirmed = true;
    break;
  }
  // The worker may still be sending to the frame (a page closed by its system menu), so
  // the wait keeps the messages moving.
  if (thread) {
    WINDOW::WinWaitForSingleObject(thread, INFINITE);
    OSYS::WaitThread(thread, -1);
  }

  SetFocus(frame->hWnd);
  delete progress;
  Logit("SETUP::~CopyStep returns %d\n", code);
  return code;
}
