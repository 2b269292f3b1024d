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
    return STEPNEXT;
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

  int code = ConfigFlag(gSetupConfig, "InstallSkipInstallDir", "0") ? STEPNEXT : frame->RunPage();
  gInstallDir = FinalInstallDir(gInstallDir, appName);
  SetDlgItemTextA(p, IDC_DIRECTORY_ENTRY, gInstallDir.Text());
  // Nobody can correct the folder of a silent run: one that cannot be made ends it.
  if (code == STEPNEXT && WINOXLAN::Silent() && !UNATTENDED::InstallDirUsable(gInstallDir)) {
    Logit("SETUP::DirectoryStep silent run: the install directory is refused\n");
    code = STEPCANCEL;
  }
  Logit("SETUP::DirectoryStep %s, code %d\n", gInstallDir.Safe(), code);
  return code;
}
