#include "setup/setupdialog.h"

#include <vector>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "toolkit/msgbox.h"

namespace {

const int kSeparatorIds[2] = {100, 101};
// A silent run cannot be helped by anybody: a step that keeps showing itself is given up.
const int kSilentRepeats = 3;

bool IsHeaderControl(int id) {
  return id == IDC_FRAME_HEADING || id == IDC_FRAME_SUBHEADING || id == IDC_FRAME_ICON;
}

}  // namespace

STRING SETUP::ProductCaption(int id, const STRING& product) {
  STRING caption = OSYS::GetStringFromResource(id);
  if (product.HasText()) caption.Replace("OxLan", product.Text());
  return caption;
}

SETUPDIALOGBOX::SETUPDIALOGBOX(const char* caption, const char* cancelQuestion,
                               int subHeadingFontSize)
    : DATADIALOGBOX(IDD_SETUPFRAME, nullptr),
      SubHeadingFontSize(subHeadingFontSize),
      CancelQuestion(cancelQuestion) {
  Logit("SETUPDIALOGBOX::SETUPDIALOGBOX %s hwnd %08x\n", caption ? caption : "<NULL>",
        (unsigned)(UINT_PTR)hWnd);
  if (!hWnd) return;
  for (int i = 0; i < 2; i++) Separators[i] = new HLINE3D(hWnd, kSeparatorIds[i]);
  SetText(caption);
  CancelText = CONTROL(hWnd, IDCANCEL).GetText();
  Layout();
}

void SETUPDIALOGBOX::Layout() {
  CONTROL subHeading(hWnd, IDC_FRAME_SUBHEADING);
  RECT rc = subHeading.GetRect();
  subHeading.Move(rc.left, rc.top + 1);
  CONTROL(hWnd, IDC_FRAME_PLACEHOLDER).Show(SW_HIDE);

  RECT header = CONTROL(hWnd, IDC_FRAME_HEADER).GetRect();
  RECT area = CONTROL(hWnd, IDC_FRAME_PAGEAREA).GetRect();
  RECT back = CONTROL(hWnd, IDC_FRAME_BACK).GetRect();
  Separators[0]->Move(0, header.bottom - 1, header.right, 2);
  Separators[1]->Move(0, area.bottom + (back.top - area.bottom) / 4, header.right, 2);
  // Above the header area, whose last pixel row the first separator covers.
  for (HLINE3D* line : Separators) {
    line->SetZOrder(0);
    line->Show(SW_SHOW);
  }
}

SETUPDIALOGBOX::~SETUPDIALOGBOX() {
  if (pSubDlg) Assert(0, "!this->pSubDlg", "setupdialog", 113, nullptr, 0);
  DestroyPage();
  for (HLINE3D*& line : Separators) {
    delete line;
    line = nullptr;
  }
  // The window goes before the fonts its controls still use.
  if (hWnd) Destroy();
  if (HeadingFont) DeleteObject(HeadingFont);
  if (SubHeadingFont) DeleteObject(SubHeadingFont);
}

HFONT SETUPDIALOGBOX::MakeFont(int points, HWND control) {
  HDC dc = GetDC(hWnd);
  int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(hWnd, dc);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, "Arial");
  Logit("SETUPDIALOGBOX::MakeFont Arial %d bold %08x\n", points, (unsigned)(UINT_PTR)font);
  if (font) SendMessageA(control, WM_SETFONT, (WPARAM)font, TRUE);
  return font;
}

DATADIALOG* SETUPDIALOGBOX::CreatePage(int dialogId, void* pageData, const STRING& heading,
                                       const STRING& subHeading) {
  SetDlgItemTextA(hWnd, IDC_FRAME_HEADING, heading.Safe());
  SetDlgItemTextA(hWnd, IDC_FRAME_SUBHEADING, subHeading.Safe());
  if (!HeadingFont) HeadingFont = MakeFont(9, GetDlgItem(hWnd, IDC_FRAME_HEADING));
  if (!SubHeadingFont && SubHeadingFontSize != -1)
    SubHeadingFont = MakeFont(SubHeadingFontSize, GetDlgItem(hWnd, IDC_FRAME_SUBHEADING));
  RECT area = CONTROL(hWnd, IDC_FRAME_PAGEAREA).GetRect();

  // The page data names the module of the page's template (null: the language library).
  pSubDlg = new DATADIALOG(dialogId, hWnd, static_cast<HINSTANCE>(pageData));
  Logit("SETUPDIALOGBOX::CreatePage %d hwnd %08x\n", dialogId, (unsigned)(UINT_PTR)pSubDlg->hWnd);
  // A page without a window stays an empty object, so the step can still run.
  if (!pSubDlg->hWnd) {
    Assert(0, "this->pSubDlg", "setupdialog", 181, nullptr, 0);
    return pSubDlg;
  }
  pSubDlg->RemoveStyle(WS_BORDER);
  pSubDlg->AddExStyle(WS_EX_CONTROLPARENT);
  SetWindowPos(pSubDlg->hWnd, nullptr, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  NameProduct();
  pSubDlg->Show(SW_SHOW);
  return pSubDlg;
}

void SETUPDIALOGBOX::NameProduct() {
  if (ProductName.IsNull()) return;
  auto name = [this](HWND control) {
    int length = GetWindowTextLengthA(control);
    if (length <= 0) return;
    std::vector<char> buffer(length + 1, 0);
    GetWindowTextA(control, buffer.data(), length + 1);
    STRING text(buffer.data());
    if (text.Pos("$PROGRAM") < 0) return;
    text.Replace("$PROGRAM", ProductName.Text());
    SetWindowTextA(control, text.Text());
  };
  name(GetDlgItem(hWnd, IDC_FRAME_HEADING));
  name(GetDlgItem(hWnd, IDC_FRAME_SUBHEADING));
  for (HWND c = GetWindow(pSubDlg->hWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) name(c);
}

void SETUPDIALOGBOX::DestroyPage() {
  delete pSubDlg;
  pSubDlg = nullptr;
}

void SETUPDIALOGBOX::SetButtons(bool first, bool last) {
  int defaultId = last ? IDCANCEL : IDC_FRAME_NEXT;
  CONTROL(hWnd, IDC_FRAME_BACK).Show(first || last ? SW_HIDE : SW_SHOW);
  CONTROL(hWnd, IDC_FRAME_NEXT).Show(last ? SW_HIDE : SW_SHOW);
  CONTROL(hWnd, IDCANCEL)
      .SetText(last ? OSYS::GetStringFromResource(IDS_WIZARD_CLOSE).Safe() : CancelText.Safe());
  const int buttons[] = {IDC_FRAME_BACK, IDC_FRAME_NEXT, IDCANCEL};
  for (int id : buttons)
    SendDlgItemMessageA(hWnd, id, BM_SETSTYLE, id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                        TRUE);
  SendMessageA(hWnd, DM_SETDEFID, (WPARAM)defaultId, 0);
  CONTROL chosen(hWnd, defaultId);
  chosen.Invalidate();
  chosen.SetFocus();
}

int SETUPDIALOGBOX::Run(STEP* steps, int lastId) {
  int index = 0;
  // A step that passes (-1) goes the way the wizard last moved; it starts moving forwards.
  int direction = STEPNEXT;
  int repeats = 0;
  for (;;) {
    const STEP& s = steps[index];
    bool last = s.idstep == lastId;
    // Past the steps there is nothing to run: the wizard ends as if cancelled.
    if (s.idstep == 0) {
      Assert(0, "steps[step].idstep!=0", "setupdialog", 279, nullptr, 0);
      return 0;
    }
    if (!s.callback) {
      ASSERT_TEXT(FALSE, "steps[step].callback", "step %d", s.idstep);
      return 0;
    }
    Logit("SETUPDIALOGBOX::Run step %d index %d\n", s.idstep, index);
    CreatePage(s.iddialog, s.pagedata, OSYS::GetStringFromResource(s.idtitle),
               OSYS::GetStringFromResource(s.idsubtitle));
    SetButtons(index == 0, last);
    LastStep = last;
    INT_PTR frame = reinterpret_cast<INT_PTR>(hWnd);
    INT_PTR page = reinterpret_cast<INT_PTR>(pSubDlg->hWnd);
    INT_PTR callback = reinterpret_cast<INT_PTR>(s.callback);
    SETUP::CallNewSetupHook(Hook, HOOKSTEPENTER, s.idstep, frame, page, callback, s.userdata);
    int code = s.callback(this, pSubDlg);
    SETUP::CallNewSetupHook(Hook, HOOKSTEPLEAVE, s.idstep, frame, page, callback, code);
    DestroyPage();
    Logit("SETUPDIALOGBOX::Run step %d returned %d\n", s.idstep, code);

    if (code == STEPPASS) code = direction;
    if (code == STEPBACK) {
      if (index > 0) {
        index--;
      } else {
        Assert(0, "FALSE", "setupdialog", 341, nullptr, 0);
        // Nothing lies behind the first step, so a pass from here goes forwards again.
        code = STEPNEXT;
      }
      direction = code;
    } else if (code == STEPNEXT) {
      index++;
      direction = code;
    } else if (code == STEPCANCEL) {
      if (last) return 1;
      // Silently the cancel stands: the step that cancelled could not go on without a user.
      if (CancelConfirmed ||
          !WINOXLAN::YesNoMsgBox(hWnd, GetText().Safe(), CancelQuestion.Safe(), false))
        return 0;
    }
    repeats = code == STEPNEXT || code == STEPBACK ? 0 : repeats + 1;
    if (WINOXLAN::Silent() && repeats >= kSilentRepeats) {
      Logit("SETUPDIALOGBOX::Run step %d does not go on in a silent run: cancelled\n", s.idstep);
      return 0;
    }
  }
}

int SETUPDIALOGBOX::RunPage() {
  if (WINOXLAN::Silent() && hWnd && pSubDlg) {
    // The presets pass through the page's controls as a user's unchanged page would.
    pSubDlg->Put();
    pSubDlg->Get();
    Logit("SETUPDIALOGBOX::RunPage silent run: %s\n", LastStep ? "Close" : "Next");
    return LastStep ? STEPCANCEL : STEPNEXT;
  }
  return RunPageLoop(true);
}

int SETUPDIALOGBOX::RunWorkPage() {
  int silent = WINOXLAN::Silent();
  int result = RunPageLoop(silent < 2);
  if (silent && hWnd) Show(SW_HIDE);
  return result;
}

int SETUPDIALOGBOX::RunPageLoop(bool show) {
  if (!hWnd || !pSubDlg) return STEPCANCEL;
  pSubDlg->Put();
  if (show) Show(SW_SHOW);
  if (show && pSubDlg->hWnd) pSubDlg->FocusFirstControl();
  HWND self = hWnd;
  MSG msg;
  int result = STEPCANCEL;
  for (;;) {
    if (GetMessageA(&msg, nullptr, 0, 0) == -1) break;
    if (msg.message != WMU_ENDMODAL && IsDialogMessage(self, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (msg.message == WMU_ENDMODAL && msg.hwnd == self) {
      result = (int)msg.wParam;
      break;
    }
    if (!IsWindow(self)) {
      Logit("SETUPDIALOGBOX::RunPage the frame was destroyed during the page\n");
      return STEPCANCEL;
    }
  }
  pSubDlg->Get();
  Logit("SETUPDIALOGBOX::RunPage returns %d\n", result);
  return result;
}

LRESULT SETUPDIALOGBOX::DlgProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // Enter while no push button has the focus counts as Next, but only while Next could be
      // clicked: a page that holds Next back (the licence until it is accepted) stays.
      if (LOWORD(wParam) == IDOK) {
        HWND next = GetDlgItem(hWnd, IDC_FRAME_NEXT);
        if (!IsWindowVisible(next) || !IsWindowEnabled(next)) return 1;
        wParam = MAKEWPARAM(IDC_FRAME_NEXT, HIWORD(wParam));
        lParam = (LPARAM)next;
      }
      // Enter on a focused button of the page arrives here; the page owns that button.
      HWND from = (HWND)lParam, owner = from ? GetParent(from) : nullptr;
      if (owner && owner != hWnd && IsChild(hWnd, owner)) {
        SendMessageA(owner, WM_COMMAND, wParam, lParam);
        return 1;
      }
      break;
    }
    case WMU_FOCUSCONTROL: {
      // Through the dialog manager, so that a focused push button also becomes the default.
      HWND control = GetDlgItem(hWnd, (int)wParam);
      if (control) SendMessageA(hWnd, WM_NEXTDLGCTL, (WPARAM)control, TRUE);
      break;
    }
    case WM_CTLCOLORSTATIC:
      if (IsHeaderControl(GetDlgCtrlID((HWND)lParam))) {
        if (!WhiteBrush) WhiteBrush = CreateSolidBrush(RGB(255, 255, 255));
        SetBkColor((HDC)wParam, RGB(255, 255, 255));
        return (LRESULT)WhiteBrush;
      }
      break;
    case WM_DESTROY:
      if (WhiteBrush) DeleteObject(WhiteBrush);
      WhiteBrush = nullptr;
      break;
  }
  return DATADIALOGBOX::DlgProc(message, wParam, lParam);
}
