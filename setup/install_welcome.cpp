// WelcomeStep: the welcome page with the install type, preset from the uninstall record.
#include "frame/oxlan.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/namerules.h"
#include "setup/pagepictures.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/uninstallrecord.h"
#include "toolkit/datadialogitems.h"
#include "toolkit/msgbox.h"

int WelcomeStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  Logit("SETUP::WelcomeStep\n");
  HWND f = frame->Hwnd(), p = page->Hwnd();
  PAGEPICTURES::SetHeaderIcon(f, PAGEPICTURES::LoadHeaderIcon());

  // An earlier installation is known by the path its uninstall record holds.
  STRING installedPath, installedVersion;
  {
    STRING key = ConfigText(gSetupConfig, "IniKey");
    key.MakeNotNull();
    REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, key.Text(), REGMODE_READ);
    if (!record.ReadText("UninstallPath", installedPath)) installedPath = STRING();
    if (!record.ReadText("DisplayVersion", installedVersion)) installedVersion = STRING();
  }
  // A relative or malformed folder is no earlier installation's (the removal ignores it too).
  bool earlier = NAMERULES::IsAbsoluteFolder(installedPath);
  bool repairAllowed = earlier, updateAllowed = earlier;
  if (earlier) {
    STRING preset = PresetInstallType(installedVersion, ConfigText(gSetupConfig, "AppVersion"));
    if (preset == "2") repairAllowed = false;
    if (preset == "1") updateAllowed = false;
    if (!preset.IsNull()) gInstallType = preset;
    Logit("SETUP::WelcomeStep installed %s in %s, type %s\n", installedVersion.Safe(),
          installedPath.Safe(), gInstallType.Safe());
  }

  STRING warning = FilterWelcomeWarning(ConfigText(gSetupConfig, "WelcomeWarning"), TodayText());
  if (warning.HasText())
    WINOXLAN::InfoMsgBox(p, ConfigText(gSetupConfig, "AppName").Text(), warning.Text());

  SetDlgItemTextA(f, IDC_FRAME_SUBHEADING,
                  FirstLineOf(ConfigText(gSetupConfig, "WelcomeMsg")).Text());
  STRING heading = ControlText(f, IDC_FRAME_HEADING);
  heading.Append(gSetupTitle.Text() ? gSetupTitle.Text() : "");
  SetDlgItemTextA(f, IDC_FRAME_HEADING, heading.Text());

  const int options[] = {IDC_WELCOME_NEW, IDC_WELCOME_REPAIR, IDC_WELCOME_UPDATE};
  for (int value = 0; value < 3; value++)
    page->AddItem(new DATARADIO(options[value], &gInstallType, value));
  EnableWindow(GetDlgItem(p, IDC_WELCOME_REPAIR), repairAllowed);
  EnableWindow(GetDlgItem(p, IDC_WELCOME_UPDATE), updateAllowed);

  if (ConfigSet(gSetupConfig, "InstallType"))
    gInstallType = STRING(ConfigNumber(gSetupConfig, "InstallType") - 1);
  EnableWindow(GetDlgItem(f, IDC_FRAME_NEXT), TRUE);

  if (ConfigFlag(gSetupConfig, "InstallSkipInstallType", "0")) return STEPNEXT;
  return frame->RunPage();
}
