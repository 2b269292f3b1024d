// FinishStep: the last page, with the program's picture and the closing message.
#include "frame/oxlan.h"
#include "resources/strings.h"
#include "setup/filesinuse.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/pagepictures.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"

int FinishStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  Logit("SETUP::FinishStep\n");
  HWND f = frame->Hwnd(), p = page->Hwnd();
  STRING appName = ConfigText(gSetupConfig, "AppName");
  SetDlgItemTextA(f, IDC_FRAME_SUBHEADING,
                  ControlTextReplaced(f, IDC_FRAME_SUBHEADING, "$PROG", appName).Text());
  SetDlgItemTextA(p, IDC_FINISH_TEXT, ConfigText(gSetupConfig, "FinishMsg").Text());

  HWND still = GetDlgItem(p, IDC_FINISH_PICTURE);
  HBITMAP picture = PAGEPICTURES::LoadFinishPicture(still);
  if (still && picture) {
    LONG style = GetWindowLongA(still, GWL_STYLE);
    SetWindowLongA(still, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_BITMAP);
    SendMessageA(still, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)picture);
  }

  FILESINUSE::OfferRestart(p);
  int code = frame->RunPage();
  FILESINUSE::TakeRestartChoice(p);
  // The static does not own the picture; it lets go of it before the bitmap is deleted.
  if (still && picture) SendMessageA(still, STM_SETIMAGE, IMAGE_BITMAP, 0);
  if (picture) DeleteObject(picture);
  return code;
}
