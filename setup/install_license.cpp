// LicenseStep: the licence agreement in the user's language, with printing; Next only while
// the agreement is accepted.
#include "frame/oxlan.h"
#include "os/osys.h"
#include "print/printer.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "toolkit/datadialogitems.h"
#include "toolkit/msgbox.h"

namespace {

// The text of the page on show; the print button's item refers to it while the page lives.
STRING gLicenseText;

int PrintLicenseCallback(INT_PTR /*userData*/, int /*value*/, HWND dialog, STRING& text) {
  return PrintLicense(dialog, text) ? 1 : 0;
}

void FollowAgreement(HWND frame, HWND page) {
  BOOL agreed = IsDlgButtonChecked(page, IDC_LICENSE_AGREE) == BST_CHECKED;
  EnableWindow(GetDlgItem(frame, IDC_FRAME_NEXT), agreed);
}

// Every command of the page may have changed the agreement box.
int AgreementChanged(INT_PTR frame, HWND page, int /*code*/, CONTROL& /*control*/) {
  FollowAgreement(reinterpret_cast<HWND>(frame), page);
  return 0;
}

}  // namespace

int LicenseStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  Logit("SETUP::LicenseStep type %s\n", gInstallType.Safe());
  if (gInstallType.ToInt() == 1) return STEPPASS;
  HWND f = frame->Hwnd(), p = page->Hwnd();

  int language = LicenseLanguage(OSYS::GetStringFromResource(IDS_LICENSE_LANGUAGE).ToInt(),
                                 UserNation());
  STRING program = ConfigText(gSetupConfig, "AppName");
  program.Append(" ");
  program.Append(ConfigText(gSetupConfig, "AppVersion"));
  gLicenseText = LoadLicenseText(language, program);
  Logit("SETUP::LicenseStep language %d, %d bytes\n", language, (int)gLicenseText.Length());

  page->AddItem(new DATAPUSH(IDC_LICENSE_PRINT, &gLicenseText, PrintLicenseCallback, 0, 0));
  SetDlgItemTextA(p, IDC_LICENSE_TEXT, gLicenseText.Text());
  SendDlgItemMessageA(p, IDC_LICENSE_TEXT, EM_SETSEL, 0, 1);

  page->ChangeCallback = AgreementChanged;
  page->ChangeUserData = reinterpret_cast<INT_PTR>(f);
  HWND next = GetDlgItem(f, IDC_FRAME_NEXT);
  SendMessageA(next, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  EnableWindow(next, FALSE);
  InvalidateRect(next, nullptr, TRUE);

  if (ConfigSet(gSetupConfig, "InstallLicenseAgree")) {
    CheckDlgButton(p, IDC_LICENSE_AGREE,
                   ConfigFlag(gSetupConfig, "InstallLicenseAgree") ? BST_CHECKED : BST_UNCHECKED);
    // Setting the box sends no command, so Next follows it here.
    FollowAgreement(f, p);
  }
  if (WINOXLAN::Silent()) {
    // Whoever starts a silent installation accepts the licence on the user's behalf.
    CheckDlgButton(p, IDC_LICENSE_AGREE, BST_CHECKED);
    FollowAgreement(f, p);
    Logit("SETUP::LicenseStep silent run: the licence is accepted on the user's behalf\n");
  }

  if (ConfigFlag(gSetupConfig, "InstallSkipLicense", "0") &&
      IsDlgButtonChecked(p, IDC_LICENSE_AGREE) == BST_CHECKED)
    return STEPNEXT;
  return frame->RunPage();
}
