// PRINTER: prints plain text on a Windows printer chosen in the standard print dialog, with a
// font, margins in millimetres, wrapping and pagination; usable from several threads.
#pragma once

#include <windows.h>

#include "core/strings.h"
#include "os/syncobjects.h"
#include "print/textlayout.h"

class PRINTER : private TEXTSINK {
 public:
  PRINTER();
  ~PRINTER() override;
  PRINTER(const PRINTER&) = delete;
  PRINTER& operator=(const PRINTER&) = delete;

  // Shows the print dialog (or takes the default printer); true when a device context came
  // back. `fromPage`/`toPage` (both or neither), `copies` and `selection` may be null;
  // `currentPage` -1 means there is no selection to print.
  bool PrinterDialog(HWND owner, int* fromPage, int* toPage, int currentPage, int* copies,
                     bool returnDefault, bool setupDialog, bool* selection);
  void SetFont(const char* faceName, int points, bool bold, bool italic, bool fixedPitch,
               int codePage);
  // Millimetres from the paper's edges.
  void SetMargins(int left, int top, int right, int bottom);
  int StartDoc(const char* name, bool lfOnly);
  int NewPage();
  bool WriteText(const char* text, int length = -1);
  void EndDoc();

  // The character set of a font for text in `codePage` (-1: the system's default).
  static BYTE CharSetOf(int codePage);

  HDC DeviceContext() const { return hDC; }
  const TEXTLAYOUT& Layout() const { return Text; }
  int Pages() const { return PageCount; }

 private:
  int Draw(int x, int y, const char* text, int count) override;
  bool NextPage() override;

  MUTEXSEM Lock;
  HGLOBAL hDevMode;
  HDC hDC;
  // Margins, position, character size, LF-only flag and tab width.
  TEXTLAYOUT Text;
  HFONT hFont;
  bool FirstPage;
  int PageCount;
};

// The licence page's print button: asks for a printer (owned by `owner`) and prints `text` in
// 12 point Courier New with margins of 25, 25, 15 and 20 mm. False when nothing was printed.
bool PrintLicense(HWND owner, const STRING& text);
