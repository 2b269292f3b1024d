// The copy step: its page with the progress bar, and the worker that installs the payload,
// the extra files, the file types and the uninstall record around a stop of the service.
#include <cstdint>

#include "archive/unzipper.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/namerules.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/uninstallrecord.h"
#include "toolkit/msgbox.h"
#include "toolkit/windows_win32.h"

namespace {

// Asks the frame to move the focus to the control whose id is wParam.
const UINT kFocusControl = WM_USER + 9;
const char kServiceTitle[] = "Oxlan Service-Control";

// What the worker needs; lives in CopyStep's frame until the worker has been joined.
struct COPYWORKER {
  SETUPDIALOGBOX* frame;
  PROGRESSBAR* progress;
  DATADIALOG* page;
};

struct PAYLOAD {
  const char* archive;
  bool required;  // the optional one is skipped when missing
  bool progress;  // only the main payload moves the bar
};
const PAYLOAD kPayloads[] = {{"setup.fil", true, true}, {"custom.fil", false, false}};

HWND FrameButton(const COPYWORKER& w, int id) { return GetDlgItem(w.frame->hWnd, id); }

// The worker changes the wizard only through messages, which the page loop serves.
void EnableFrameButton(const COPYWORKER& w, int id, bool enable) {
  EnableWindow(FrameButton(w, id), enable ? TRUE : FALSE);
}

void SetPageText(const COPYWORKER& w, int stringId) {
  STRING text = OSYS::GetStringFromResource(stringId);
  SendDlgItemMessageA(w.page->hWnd, IDC_COPY_TEXT, WM_SETTEXT, 0, (LPARAM)text.Safe());
}

// Runs service.exe of the install directory with `argument`; false when it did not start.
bool RunService(const char* argument, int* exitCode) {
  FILENAME service(gInstallDir, STRING("service.exe"));
  if (!service.Exists() || OSYS::GetOSType() < 1) return false;
  *exitCode = SP_NOEXITCODE;
  return OSYS::StartProgram(service, STRING(argument), gInstallDir, STRING(kServiceTitle), SP_SYNC,
                            nullptr, exitCode);
}

bool EndsWithDummy(const char* name) {
  size_t n = strlen(name);
  return n >= 9 && STRING::Compare(name + n - 9, "dummy.tmp") == 0;
}

// The retry question for an entry that could not be extracted; true for Yes.
bool AskRetry(const char* entry) {
  STRING text = OSYS::GetStringFromResource(IDS_COPY_RETRY);
  text.Replace("$FILE", entry);
  text.Replace("$PROGRAM", ConfigText(gSetupConfig, "AppName").Safe());
  return WINOXLAN::YesNoMsgBox(nullptr, OSYS::GetStringFromResource(IDS_SETUP_CAPTION).Safe(),
                               text.Safe());
}

// Extracts every entry of one archive into the install directory and records the names in
// `installed`. False when the user gave up on an entry.
bool ExtractPayload(const COPYWORKER& w, const PAYLOAD& payload, const STRING& askList,
                    const STRING& protectedList, STRING& installed) {
  UNZIPPER unzipper(payload.archive, askList.Safe(), protectedList.Safe());
  int64_t total = unzipper.Total();
  if (total <= 0) Assert(0, "total>0", "install", 359, nullptr, 0);
  char name[MAX_PATH + 4];
  int64_t done = unzipper.First(name);
  while (name[0]) {
    int proceeded = 0;
    while (!unzipper.Extract(name, gInstallDir.Safe(), &proceeded)) {
      Logit("SETUP::ActualCopy %s could not be extracted from %s\n", name, payload.archive);
      if (!AskRetry(name)) return false;
    }
    // An archive of empty files has no total: the bar then stays where it is.
    if (payload.progress && total > 0) w.progress->SetPos((int)(done * 100 / total));
    if (EndsWithDummy(name)) {
      FILENAME(gInstallDir, STRING(name)).Remove();
    } else {
      if (!installed.IsEmpty()) installed.Append("|");
      installed.Append(name);
    }
    done += unzipper.Next(name);
  }
  return true;
}

// The CopyToDest files: read-only copies in the way are replaced; failures are ignored. An
// entry that would land outside the install directory is refused.
void CopyExtraFiles() {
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
    if (destination.Exists()) destination.SetReadOnly(false);
    bool copied = source.CopyTo(destination, true);
    Logit("SETUP::ActualCopy CopyToDest %s to %s %s\n", source.Safe(), destination.Safe(),
          copied ? "copied" : "not copied");
    if (destination.Exists()) destination.SetReadOnly(false);
  }
}

}  // namespace

unsigned __stdcall SETUP::ActualCopy(void* workerArguments) {
  const COPYWORKER& w = *static_cast<COPYWORKER*>(workerArguments);
  INT_PTR frameWindow = reinterpret_cast<INT_PTR>(w.frame->hWnd);
  INT_PTR progressWindow = reinterpret_cast<INT_PTR>(w.progress->hWnd);
  Logit("SETUP::ActualCopy into %s\n", gInstallDir.Safe());
  SetPageText(w, IDS_COPY_RUNNING);
  // Only a folder this run creates may later be deleted as a whole.
  bool createdFolder = !FILENAME(gInstallDir).IsDirectory();
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKCOPYSTART, 0, frameWindow, progressWindow, 0,
                          gInstallType.ToInt());

  int exitCode = 0;
  bool serviceStopped = RunService("/STOP", &exitCode) && exitCode == 0;
  if (serviceStopped) Logit("SETUP::ActualCopy Application Service was stopped\n");

  STRING askList = ConfigDefault(gSetupConfig, "AskOverwrite", "");
  STRING protectedList = ConfigDefault(gSetupConfig, "ProtectedFiles", "");
  STRING installed, rootClasses;
  bool completed = true;
  for (const PAYLOAD& payload : kPayloads) {
    if (!payload.required && !FILENAME(payload.archive).Exists()) break;
    bool main = payload.required;
    if (!ExtractPayload(w, payload, main ? askList : STRING("<NULL>"),
                        main ? protectedList : STRING("<NULL>"), installed)) {
      Logit("SETUP::ActualCopy abandoned in %s\n", payload.archive);
      EnableFrameButton(w, IDC_FRAME_BACK, true);
      completed = false;
      break;
    }
  }

  bool moveOn = false;
  if (completed) {
    CopyExtraFiles();
    RegisterFileTypes(ConfigText(gSetupConfig, "FileTypes"), rootClasses);
    w.progress->SetPos(100);
    if (!gSetupConfig.Get("IniKey").IsNull())
      WriteUninstallRecord(installed, rootClasses, createdFolder);
    SETUP::CallSetupHook(SETUPHOOK_COPIED, gInstallDir.Safe());
    SETUP::CallNewSetupHook(fpNewSetupHook, HOOKCOPYDONE, 0, frameWindow, progressWindow);
    if (serviceStopped && RunService("/START", &exitCode))
      Logit("SETUP::ActualCopy Application Service was restarted\n");

    bool noCopyComplete = ConfigFlag(gSetupConfig, "NoCopyComplete", "0");
    OSYS::Sleep(500);
    EnableFrameButton(w, IDC_FRAME_NEXT, true);
    if (!noCopyComplete) {
      SetPageText(w, IDS_COPY_DONE);
      SendMessageA(FrameButton(w, IDC_FRAME_NEXT), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      SendMessageA(w.frame->hWnd, kFocusControl, IDC_FRAME_NEXT, 0);
    }
    moveOn = noCopyComplete || ConfigFlag(gSetupConfig, "InstallSkipCopyComplete", "0");
  }
  EnableFrameButton(w, IDCANCEL, true);
  // Not after an abandoned copy: moving on would leave a half-installed product unrecorded.
  if (moveOn)
    PostMessageA(w.frame->hWnd, WM_COMMAND, MAKEWPARAM(IDC_FRAME_NEXT, BN_CLICKED),
                 (LPARAM)FrameButton(w, IDC_FRAME_NEXT));
  Logit("SETUP::~ActualCopy %s\n", completed ? "completed" : "abandoned");
  return 0;
}

int CopyStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  HWND pageWindow = page ? page->hWnd : nullptr;
  Logit("SETUP::CopyStep page %08x\n", (unsigned)(UINT_PTR)pageWindow);
  if (!pageWindow) return frame->RunPage();

  // The progress bar takes the place and the id of the template's placeholder.
  HWND placeholder = GetDlgItem(pageWindow, IDC_COPY_PROGRESS);
  RECT rc = {0, 0, 0, 0};
  if (placeholder) {
    GetWindowRect(placeholder, &rc);
    MapWindowPoints(nullptr, pageWindow, reinterpret_cast<POINT*>(&rc), 2);
    DestroyWindow(placeholder);
  }
  PROGRESSBAR* progress = new PROGRESSBAR(pageWindow, IDC_COPY_PROGRESS, rc.left, rc.top,
                                          rc.right - rc.left, rc.bottom - rc.top);

  SetFocus(GetDlgItem(frame->hWnd, IDCANCEL));
  const int buttons[] = {IDC_FRAME_BACK, IDC_FRAME_NEXT, IDCANCEL};
  for (int id : buttons) EnableWindow(GetDlgItem(frame->hWnd, id), FALSE);

  COPYWORKER worker = {frame, progress, page};
  HANDLE thread = OSYS::CreateThread(SETUP::ActualCopy, &worker);
  if (!thread) {
    // Without a worker nothing would ever enable the buttons again.
    ASSERT(thread);
    for (int id : buttons) EnableWindow(GetDlgItem(frame->hWnd, id), id != IDC_FRAME_NEXT);
  }
  int code = frame->RunPage();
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
