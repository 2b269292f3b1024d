#include "print/printer.h"

#include <commdlg.h>

#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

namespace {
// This library prints only through GDI; the direct-to-port handle of the log lines stays 0.
const unsigned kNoDirect = 0;

unsigned Handle(const void* h) { return (unsigned)(UINT_PTR)h; }

typedef BOOL(WINAPI* PRINTDLGPROC)(LPPRINTDLGA);

// The printer dialog of the common dialogs library, loaded from the system folder on first use
// rather than imported: its dependencies are then looked for in the system folder only, not
// beside the program. Null when the library or the function is missing.
PRINTDLGPROC PrintDialogFunction() {
  static PRINTDLGPROC function = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    STRING path = OXLANAPP::SystemLibraryPath("comdlg32.dll");
    HMODULE library = path.HasText() ? LoadLibraryA(path.Text()) : nullptr;
    if (library)
      function = reinterpret_cast<PRINTDLGPROC>(reinterpret_cast<void*>(GetProcAddress(library, "PrintDlgA")));
    Logit("PRINTER common dialogs %s handle= %08x PrintDlgA= %08x\n", path.Safe(), Handle(library),
          Handle(reinterpret_cast<void*>(function)));
  }
  return function;
}
}  // namespace

PRINTER::PRINTER()
    : Lock(false, nullptr), hDevMode(nullptr), hDC(nullptr), hFont(nullptr), FirstPage(false),
      PageCount(0) {}

PRINTER::~PRINTER() {
  // A job that never reached EndDoc must not leave the device context behind.
  if (hDC) DeleteDC(hDC);
  if (hFont) DeleteObject(hFont);
  if (hDevMode) GlobalFree(hDevMode);
}

BYTE PRINTER::CharSetOf(int codePage) {
  switch (codePage) {
    case 437:
    case 737:
    case 852:
    case 866:
      return OEM_CHARSET;
    case 1250:
      return EASTEUROPE_CHARSET;
    case 1251:
      return RUSSIAN_CHARSET;
    case 1253:
      return GREEK_CHARSET;
    case -1:
      return DEFAULT_CHARSET;
    default:  // 0, 850, 1000, 1252 and everything else
      return ANSI_CHARSET;
  }
}

bool PRINTER::PrinterDialog(HWND owner, int* fromPage, int* toPage, int currentPage, int* copies,
                            bool returnDefault, bool setupDialog, bool* selection) {
  ASSERT(!this->hDC);
  ASSERT(!this->hFont);
  Logit("PRINTER::PrinterDialog\n");
  if (selection) *selection = false;
  // A second device context would replace the first one unseen.
  if (hDC) return false;
  Lock.Obtain(-1);
  PRINTDLGA pd;
  ZeroMemory(&pd, sizeof pd);
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = PD_RETURNDC;
  if (returnDefault) pd.Flags |= PD_RETURNDEFAULT;
  if (setupDialog) pd.Flags |= PD_PRINTSETUP;
  // Without a current page there is no selection to print, so the dialog does not offer one.
  if (currentPage == -1) pd.Flags |= PD_NOSELECTION;
  if (fromPage && toPage) {
    pd.nFromPage = pd.nMinPage = (WORD)*fromPage;
    pd.nToPage = pd.nMaxPage = (WORD)*toPage;
  }
  if (copies) pd.nCopies = (WORD)*copies;
  // The default printer is only returned for empty device data; the kept data is replaced then.
  HGLOBAL previous = hDevMode;
  pd.hDevMode = returnDefault ? nullptr : previous;
  PRINTDLGPROC printDialog = PrintDialogFunction();
  BOOL ok = printDialog ? printDialog(&pd) : FALSE;
  if (pd.hDevMode != previous && pd.hDevMode) {
    if (previous && returnDefault) GlobalFree(previous);
    hDevMode = pd.hDevMode;
  }
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  bool got = ok && pd.hDC;
  if (got) {
    hDC = pd.hDC;
    FirstPage = true;
    bool chosen = (pd.Flags & PD_SELECTION) != 0;
    if (chosen) {
      ASSERT_TEXT(currentPage != -1, "current != -1");
      if (fromPage && toPage) *fromPage = *toPage = currentPage;
    } else if (fromPage && toPage) {
      *fromPage = pd.nFromPage;
      *toPage = pd.nToPage;
    }
    if (copies) *copies = pd.nCopies;
    if (selection) *selection = chosen;
  } else if (pd.hDC) {
    DeleteDC(pd.hDC);
  }
  Lock.Release();
  Logit("PRINTER::PrinterDialog returns %d\n", got ? 1 : 0);
  return got;
}

void PRINTER::SetFont(const char* faceName, int points, bool bold, bool italic, bool fixedPitch,
                      int codePage) {
  Lock.Obtain(-1);
  LOGFONTA lf;
  ZeroMemory(&lf, sizeof lf);
  lf.lfHeight = hDC ? points * GetDeviceCaps(hDC, LOGPIXELSY) / 72 : 0;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfPitchAndFamily = fixedPitch ? (BYTE)(FIXED_PITCH | FF_MODERN) : (BYTE)0;
  lf.lfCharSet = CharSetOf(codePage);
  lstrcpynA(lf.lfFaceName, faceName ? faceName : "", LF_FACESIZE);
  Logit("PRINTER::SetFont %s %d pt, height= %d, charset= %d\n", lf.lfFaceName, points,
        (int)lf.lfHeight, (int)lf.lfCharSet);
  HFONT previous = hFont;
  hFont = CreateFontIndirectA(&lf);
  ASSERT(this->hFont);
  ASSERT(this->hDC);
  // The old font is deleted once the new one has taken its place in the device context.
  if (hDC && hFont) SelectObject(hDC, hFont);
  if (previous) DeleteObject(previous);
  Lock.Release();
}

void PRINTER::SetMargins(int left, int top, int right, int bottom) {
  Logit("PRINTER::SetMargins hdc= %08x, hdirect= %08x\n", Handle(hDC), kNoDirect);
  Lock.Obtain(-1);
  ASSERT(this->hDC);
  if (hDC)
    Text.SetMargins(left, top, right, bottom, GetDeviceCaps(hDC, LOGPIXELSX),
                    GetDeviceCaps(hDC, LOGPIXELSY), GetDeviceCaps(hDC, HORZRES),
                    GetDeviceCaps(hDC, VERTRES));
  Lock.Release();
  Logit("PRINTER::SetMargins done\n");
}

int PRINTER::StartDoc(const char* name, bool lfOnly) {
  Logit("PRINTER::StartDoc %s hdc= %08x, hdirect= %08x\n", name ? name : "<NULL>", Handle(hDC),
        kNoDirect);
  Lock.Obtain(-1);
  FirstPage = true;
  PageCount = 0;
  Text.LfOnly = lfOnly;
  ASSERT(this->hDC);
  int rc = 0;
  if (hDC) {
    DOCINFOA info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.lpszDocName = name;
    rc = ::StartDocA(hDC, &info);
  }
  Lock.Release();
  Logit("PRINTER::StartDoc done\n");
  return rc;
}

int PRINTER::NewPage() {
  Logit("PRINTER::NewPage hdc= %08x, hdirect= %08x\n", Handle(hDC), kNoDirect);
  Lock.Obtain(-1);
  ASSERT(this->hDC);
  int ok = 0;
  if (hDC) {
    if (!FirstPage) EndPage(hDC);
    ok = StartPage(hDC);
    if (ok > 0) {
      PageCount++;
      SetMapMode(hDC, MM_TEXT);
      SetTextColor(hDC, RGB(0, 0, 0));
      SetBkMode(hDC, TRANSPARENT);
      SetTextAlign(hDC, TA_UPDATECP);
      if (hFont) {
        HGDIOBJ old = SelectObject(hDC, hFont);
        if (old && old != hFont) DeleteObject(old);
      }
      SIZE size = {0, 0};
      GetTextExtentPoint32A(hDC, "X", 1, &size);
      Text.CharSize.cx = (int)size.cx;
      Text.CharSize.cy = (int)size.cy;
      Text.Home();
      Logit("PRINTER::NewPage for page #%d done\n", PageCount);
    }
  }
  FirstPage = false;
  Lock.Release();
  Logit("PRINTER::NewPage done, ok= %d\n", ok);
  return ok;
}

int PRINTER::Draw(int x, int y, const char* text, int count) {
  // Text alignment TA_UPDATECP: the output starts at the current position and moves it.
  MoveToEx(hDC, x, y, nullptr);
  TextOutA(hDC, 0, 0, text, count);
  POINT now = {x, y};
  GetCurrentPositionEx(hDC, &now);
  return (int)now.x;
}

bool PRINTER::NextPage() { return NewPage() > 0; }

bool PRINTER::WriteText(const char* text, int length) {
  if (length < 0) length = text ? (int)strlen(text) : 0;
  Logit("PRINTER::WriteText %d bytes hdc= %08x, hdirect= %08x\n", length, Handle(hDC), kNoDirect);
  Lock.Obtain(-1);
  ASSERT(this->hDC);
  ASSERT_TEXT(Text.Margins.bottom > 0, "this->Margins.bottom>0");
  // Without a device or a printable area nothing can be written (and every step would page).
  bool ok = hDC && Text.Margins.bottom > 0 && text;
  if (ok) Text.Write(text, length, *this);
  Lock.Release();
  Logit("PRINTER::WriteText %d bytes done, ok= %d\n", length, ok ? 1 : 0);
  return ok;
}

void PRINTER::EndDoc() {
  Logit("PRINTER::EndDoc hdc= %08x, hdirect= %08x\n", Handle(hDC), kNoDirect);
  Lock.Obtain(-1);
  ASSERT(this->hDC);
  if (hDC) {
    if (!FirstPage) EndPage(hDC);
    ::EndDoc(hDC);
    DeleteDC(hDC);
    hDC = nullptr;
  }
  // With the device context gone the font is free; the next job's dialog starts clean.
  if (hFont) {
    DeleteObject(hFont);
    hFont = nullptr;
  }
  Lock.Release();
  Logit("PRINTER::EndDoc done\n");
}
