#include "uninstall/uninstallsteps.h"

#include <commctrl.h>

#include <initializer_list>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "setup/pagepictures.h"
#include "setup/setupdialog.h"
#include "toolkit/msgbox.h"
#include "uninstall/removalworker.h"
#include "uninstall/uninstallfeedback.h"
#include "uninstall/uninstalldriver.h"

namespace {

const int kNoteLength = 1024;
const int kProgramIcon = 2;
// The folder of the Windows CE application manager, empty when it is not installed.
STRING AppManagerPath() {
  STRING path = OSYS::AppPath("CEAppMgr.exe");
  if (path.IsNull()) path = "";
  path.Trim('B', "\" ");
  return path;
}

// A product below the manager's folder lives on the device: the manager removes it.
bool BelongsToAppManager(const STRING& managerPath) {
  if (managerPath.IsEmpty()) return false;
  STRING folder = FILENAME(managerPath).GetPath();
  // A manager path without a folder would claim every product.
  if (folder.IsEmpty()) return false;
  return gUninstallPath.Length() >= folder.Length() && gUninstallPath.Left(folder.Length()) == folder;
}

}  // namespace

void UNINSTALL::BuildSteps(STEP (&steps)[UNINSTALL_STEPS], bool feedback) {
  const STEP table[UNINSTALL_STEPS] = {
      {STEPFEEDBACK, IDS_FEEDBACK_HEADING, IDS_FEEDBACK_SUBHEADING, IDD_FEEDBACKPAGE, nullptr,
       FeedbackPage, 0},
      {STEPREMOVEMODE, IDS_MODE_HEADING, IDS_MODE_SUBHEADING, IDD_MODEPAGE, nullptr,
       RemoveModePage, 0},
      {STEPFINISH, IDS_REMOVING_HEADING, IDS_REMOVING_SUBHEADING, IDD_REMOVINGPAGE, nullptr,
       RemovalPage, 0},
      {0, 0, 0, 0, nullptr, nullptr, 0},
      {0, 0, 0, 0, nullptr, nullptr, 0},
      {0, 0, 0, 0, nullptr, nullptr, 0},
      {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0},
  };
  // Without the feedback page the others move up and one more free slot follows them.
  const STEP none = {0, 0, 0, 0, nullptr, nullptr, 0};
  int n = 0;
  for (int i = 0; i < UNINSTALL_STEPS - 1; i++)
    if (feedback || table[i].idstep != STEPFEEDBACK) steps[n++] = table[i];
  while (n < UNINSTALL_STEPS - 1) steps[n++] = none;
  steps[n] = table[UNINSTALL_STEPS - 1];
}

int UNINSTALL::FeedbackPage(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  PAGEPICTURES::SetHeaderIcon(frame->Hwnd(), PAGEPICTURES::LoadProgramIcon(kProgramIcon));
  // The note is read from the entry by the mail; the page keeps no copy of its own.
  STRING note(""), pushText("");
  page->AddItem(new DATAENTRY(IDC_FEEDBACK_TEXT, &note, kNoteLength));
  page->AddItem(new DATAPUSH(IDC_FEEDBACK_SEND, &pushText, SendUninstallFeedback, 0,
                             IDC_FEEDBACK_TEXT));
  page->AddDisableItem(nullptr, IDC_FEEDBACK_SEND, nullptr, IDC_FEEDBACK_TEXT, DDC_NOTSET, "");
  return frame->RunPage();
}

int UNINSTALL::RemoveModePage(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  gRemoveAll = "0";
  STRING manager = AppManagerPath();
  if (BelongsToAppManager(manager)) {
    Logit("SETUP::RemoveModePage %s belongs to %s\n", gUninstallPath.Safe(), manager.Safe());
    OSYS::StartProgram(manager, STRING(), STRING(), OSYS::GetStringFromResource(IDS_REMOVE_TITLE),
                       SP_SYNC, nullptr, nullptr);
    gRemoveAll = "1";
    return STEPNEXT;
  }
  // /PURGE chooses the removal of everything; a silent run keeps the user's data without it.
  if (TestArg("PURGE")) gRemoveAll = "1";
  page->AddItem(new DATARADIO(IDC_MODE_KEEP, &gRemoveAll, 0));
  page->AddItem(new DATARADIO(IDC_MODE_ALL, &gRemoveAll, 1));
  for (;;) {
    int result = frame->RunPage();
    if (result == STEPCANCEL) return STEPCANCEL;
    if (gRemoveAll.ToInt() == 0) return result;
    STRING question = OSYS::GetStringFromResource(IDS_REMOVE_ALL_CONFIRM1) ||
                      OSYS::GetStringFromResource(IDS_REMOVE_ALL_CONFIRM2);
    question.Replace("$PROGRAM", gUninstallAppName.Safe());
    question.Replace("$DIR", gUninstallPath.Safe());
    // Silently this is reached only through /PURGE, which is the administrator's answer.
    if (WINOXLAN::YesNoMsgBox(frame->Hwnd(), frame->GetText().Safe(), question.Safe(), true))
      return result;
  }
}

int UNINSTALL::RemovalPage(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  HWND wizard = frame->Hwnd();
  PROGRESSBAR progress(page->Hwnd(), IDC_REMOVING_PROGRESS, IDC_REMOVING_PROGRESS);
  SetFocus(GetDlgItem(wizard, IDCANCEL));
  for (int id : {IDC_FRAME_BACK, IDC_FRAME_NEXT, IDCANCEL}) EnableWindow(GetDlgItem(wizard, id), FALSE);

  REMOVALJOB job = {wizard, page->Hwnd(), progress.Hwnd()};
  HANDLE thread = OSYS::CreateThread(REMOVAL::Thread, &job);
  if (!thread) {
    Logit("SETUP::RemovalPage the removal thread did not start\n");
    // Nothing will enable the buttons, so the user must be able to close the wizard now.
    for (int id : {IDC_FRAME_BACK, IDCANCEL}) EnableWindow(GetDlgItem(wizard, id), TRUE);
    if (WINOXLAN::Silent())
      PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   (LPARAM)GetDlgItem(wizard, IDCANCEL));
  }
  int result = frame->RunWorkPage();
  if (thread) {
    // The worker sends its texts to these windows: the wait keeps them answering, so a wizard
    // closed early does not leave both threads waiting on each other.
    WINDOW::WinWaitForSingleObject(thread, INFINITE);
    OSYS::WaitThread(thread, INFINITE);
  }
  SetFocus(wizard);
  progress.Destroy();
  return result;
}
