// The licence page's print sequence.
#include "frame/oxlan.h"
#include "print/printer.h"

bool PrintLicense(HWND owner, const STRING& text) {
  // One printer for the process, so the settings chosen in the dialog hold for the next print.
  static PRINTER printer;
  Logit("PrintLicense %d bytes\n", (int)text.Length());
  if (!printer.PrinterDialog(owner, nullptr, nullptr, -1, nullptr, false, false, nullptr))
    return false;
  printer.SetFont("Courier New", 12, false, false, false, 1252);
  printer.SetMargins(25, 25, 15, 20);
  bool started = printer.StartDoc("ORDER", false) > 0;
  if (started) {
    printer.NewPage();
    printer.WriteText(text.Text() ? text.Text() : "", text.Length());
  }
  printer.EndDoc();
  return started;
}
