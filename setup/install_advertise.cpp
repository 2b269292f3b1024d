// AdvertiseStep: an optional page that presents another product from the advertising file.
#include <vector>

#include "core/hash.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "toolkit/datadialogitems.h"

namespace {

// The web address the link button opens, alive while the page is.
STRING gAdvertiseUrl;

// Control `id` shows `text`, or when that is empty its template text with "$PROG" filled in.
void SetTeaser(HWND page, int id, const STRING& text, const STRING& prog) {
  STRING shown = text.HasText() ? text : ControlTextReplaced(page, id, "$PROG", prog);
  SetDlgItemTextA(page, id, shown.Text());
}

}  // namespace

int AdvertiseStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  STRING file = ConfigText(gSetupConfig, "Advertise");
  Logit("SETUP::AdvertiseStep %s\n", file.Safe());
  HASH advert;
  // The page is optional: a file with unreadable lines only skips it.
  std::vector<HASHPROBLEM> problems;
  if (file.IsEmpty() || !advert.Load(file, &problems)) return STEPNEXT;
  if (!problems.empty()) {
    Logit("SETUP::AdvertiseStep %s has %d unreadable lines, the first %d: page skipped\n",
          file.Safe(), (int)problems.size(), problems.front().Line);
    return STEPNEXT;
  }
  LocalizeConfig(advert, OSYS::GetStringFromResource(IDS_CONFIG_SUFFIX).Text());
  HWND f = frame->Hwnd(), p = page->Hwnd();

  STRING appName = ConfigText(gSetupConfig, "AppName");
  STRING product = ConfigText(advert, "Product");
  product.MakeNotNull();
  SetDlgItemTextA(f, IDC_FRAME_HEADING,
                  ControlTextReplaced(f, IDC_FRAME_HEADING, "$PROG", appName).Text());
  SetDlgItemTextA(f, IDC_FRAME_SUBHEADING,
                  ControlTextReplaced(f, IDC_FRAME_SUBHEADING, "$PROG", product).Text());

  HWND teaser1 = GetDlgItem(p, IDC_ADVERTISE_TEASER1), teaser2 = GetDlgItem(p, IDC_ADVERTISE_TEASER2);
  HWND text = GetDlgItem(p, IDC_ADVERTISE_TEXT);
  HFONT before1 = (HFONT)SendMessageA(teaser1, WM_GETFONT, 0, 0);
  HFONT before2 = (HFONT)SendMessageA(teaser2, WM_GETFONT, 0, 0);
  HFONT beforeText = (HFONT)SendMessageA(text, WM_GETFONT, 0, 0);
  HFONT fonts[3] = {SetArialFont(teaser1, 12, true), SetArialFont(teaser2, 9, true),
                    SetArialFont(text, 8, false)};

  SetTeaser(p, IDC_ADVERTISE_TEASER1, ConfigText(advert, "Teaser1"), appName);
  SetTeaser(p, IDC_ADVERTISE_TEASER2, ConfigText(advert, "Teaser2"), product);
  SetDlgItemTextA(p, IDC_ADVERTISE_TEXT, ConfigText(advert, "Description").Text());
  gAdvertiseUrl = ConfigText(advert, "Url");
  SetDlgItemTextA(p, IDC_ADVERTISE_LINK, gAdvertiseUrl.Text());
  if (gAdvertiseUrl.HasText())
    page->AddItem(new DATAPUSH(IDC_ADVERTISE_LINK, &gAdvertiseUrl, DATADIALOG::RunProgramCallback,
                               0, 0));
  else  // a link without an address would open nothing
    ShowWindow(GetDlgItem(p, IDC_ADVERTISE_LINK), SW_HIDE);

  int code = ConfigFlag(gSetupConfig, "InstallSkipAdvertise") ? STEPNEXT : frame->RunPage();

  // The controls get their fonts back before the page's fonts go.
  SendMessageA(teaser1, WM_SETFONT, (WPARAM)before1, FALSE);
  SendMessageA(teaser2, WM_SETFONT, (WPARAM)before2, FALSE);
  SendMessageA(text, WM_SETFONT, (WPARAM)beforeText, FALSE);
  for (HFONT font : fonts)
    if (font) DeleteObject(font);
  return code;
}
