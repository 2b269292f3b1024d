// DirectoryStep: the install directory, chosen by the user for a new installation and fixed
// for a repair or an update.
#include "frame/oxlan.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/unattended.h"
#include "setup/runoutcome.h"
#include "setup/systemfolders.h"
#include "toolkit/datadialogitems.h"
#include "toolkit/msgbox.h"

namespace {

// The browse button's text: the browser's caption before the "|".
STRING gBrowseText;

}  // namespace

int DirectoryStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  Logit("SETUP::DirectoryStep type %s dir %s\n", gInstallType.Safe(), gInstallDir.Safe());
  STRING appName = ConfigText(gSetupConfig, "AppName");
  if (ConfigFlag(gSetupConfig, "ActiveSyncInstall")) {
    gInstallDir = FolderOf(gCEAppMgrPath);
    gInstallDir.Append("\\");
    gInstallDir.Append(appName);
    Logit("SETUP::DirectoryStep ActiveSync %s\n", gInstallDir.Safe());
    if (SYSTEMFOLDERS().IsProductFolder(gInstallDir)) return STEPNEXT;
    Logit("SETUP::DirectoryStep refused %s: not a folder of its own\n", gInstallDir.Safe());
    RUNOUTCOME::SetCopy(COPYSTEP_REFUSED);
    return STEPCANCEL;
  }
  HWND p = page->Hwnd();

  page->AddItem(new DATAENTRY(IDC_DIRECTORY_ENTRY, &gInstallDir, 64));
  gBrowseText = OSYS::GetStringFromResource(IDS_DIRECTORY_HEADING);
  gBrowseText.Append("|*");
  page->AddItem(new DATAPUSH(IDC_DIRECTORY_BROWSE, &gBrowseText,
                             DATADIALOG::BrowseForFolderCallback, 0, IDC_DIRECTORY_ENTRY));

  // The administrator's /DIR is typed in for the user and wins over every other preset.
  STRING argument = UNATTENDED::InstallDirArgument();
  if (gInstallType.ToInt() > 0) {
    EnableWindow(GetDlgItem(p, IDC_DIRECTORY_ENTRY), FALSE);
    EnableWindow(GetDlgItem(p, IDC_DIRECTORY_BROWSE), FALSE);
  } else if (ConfigSet(gSetupConfig, "InstallDirectory")) {
    gInstallDir = ConfigText(gSetupConfig, "InstallDirectory");
  }
  if (!argument.IsNull()) gInstallDir = argument;

  // Whoever chose it (the user, /DIR, setup.cfg, the record of an earlier installation whose
  // folder a repair or update keeps), the folder must be one the product can own.
  bool skip = ConfigFlag(gSetupConfig, "InstallSkipInstallDir", "0");
  SYSTEMFOLDERS folders;
  for (;;) {
    int code = skip ? STEPNEXT : frame->RunPage();
    gInstallDir = FinalInstallDir(gInstallDir, appName);
    SetDlgItemTextA(p, IDC_DIRECTORY_ENTRY, gInstallDir.Text());
    Logit("SETUP::DirectoryStep %s, code %d\n", gInstallDir.Safe(), code);
    if (code != STEPNEXT) return code;
    if (!folders.IsProductFolder(gInstallDir)) {
      Logit("SETUP::DirectoryStep refused %s: not a folder of its own\n", gInstallDir.Safe());
      // Nobody can choose another folder in a silent run: it could not start.
      if (WINOXLAN::Silent() || (!skip && !IsWindowVisible(frame->hWnd))) {
        Logit("SETUP::DirectoryStep nobody to choose another folder: cancelled\n");
        RUNOUTCOME::SetCopy(COPYSTEP_REFUSED);
        return STEPCANCEL;
      }
      STRING text = OSYS::GetStringFromResource(IDS_DIRECTORY_NOT_OWN);
      text.Replace("$DIR", gInstallDir.Safe());
      WINOXLAN::ErrorMsgBox(frame->hWnd, frame->GetText().Safe(), text.Safe());
      // A skipped page is shown now, so that the user can choose again.
      skip = false;
      continue;
    }
    // Nobody can correct the folder of a silent run: one that cannot be made ends it.
    if (WINOXLAN::Silent() && !UNATTENDED::InstallDirUsable(gInstallDir)) {
      Logit("SETUP::DirectoryStep silent run: the install directory is refused\n");
      return STEPCANCEL;
    }
    return code;
  }
}
