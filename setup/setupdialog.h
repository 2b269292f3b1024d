// SETUPDIALOGBOX: the wizard window of installation and removal. A frame with a white header,
// a page area and Back, Next and Cancel that runs a step table page by page.
#pragma once

#include <windows.h>

#include "core/strings.h"
#include "hooks/setuphook.h"
#include "hooks/steptable.h"
#include "toolkit/datadialogs.h"
#include "toolkit/wincontrols_win32.h"

// Asks the wizard frame to move the focus to its control whose id is wParam; the copy and
// removal workers send it, since they may not touch the frame's windows themselves.
#define WMU_FOCUSCONTROL (WM_USER + 9)

namespace SETUP {
// The caption of a wizard and its boxes: language string `id` ("OxLan Setup", "OxLan Uninstall")
// with the product's name in place of the tool's; the tool's caption while no product is known.
STRING ProductCaption(int id, const STRING& product);
}  // namespace SETUP

class SETUPDIALOGBOX : public DATADIALOGBOX {
 public:
  // The current page, null between steps.
  DATADIALOG* pSubDlg = nullptr;
  HFONT HeadingFont = nullptr;
  HFONT SubHeadingFont = nullptr;
  // Point size of the sub-heading font; -1 keeps the template's font.
  int SubHeadingFontSize;
  // Asked when the user cancels; Yes stays in the wizard.
  STRING CancelQuestion;
  // Set by a step that has already asked the cancel question and had it confirmed.
  bool CancelConfirmed = false;
  // The main hook for reasons 5 and 6 around every step (null: none); set by the driver.
  NEWSETUPHOOKPROC Hook = nullptr;
  // The product the wizard installs or removes: "$PROGRAM" in the headings and in the texts of
  // every page becomes this name (null: the texts stay as they are). Set by the driver.
  STRING ProductName;

  // Creates the frame from template 10702 of the language library and lays it out.
  SETUPDIALOGBOX(const char* caption, const char* cancelQuestion, int subHeadingFontSize);
  ~SETUPDIALOGBOX() override;

  // Runs `steps` from slot 0 until the step with id `lastId` is closed (1) or the user cancels
  // and confirms it (0).
  int Run(STEP* steps, int lastId);
  // For a step callback: shows the frame with the current page and returns the navigation code
  // of the frame button that ended it (STEPNEXT, STEPBACK or STEPCANCEL). In a silent run the
  // page is not shown: its values go through it unchanged and it answers STEPNEXT (on the last
  // step STEPCANCEL, which closes it).
  int RunPage();
  // For a step whose worker ends the page (copy, removal): shown even in a /SILENT run, hidden
  // again afterwards; a /VERYSILENT run waits for the worker without showing anything.
  int RunWorkPage();

  LRESULT DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HLINE3D* Separators[2] = {nullptr, nullptr};  // under the header (100) and above the buttons (101)
  HBRUSH WhiteBrush = nullptr;
  STRING CancelText;  // Cancel's caption from the template, for every step but the last
  bool LastStep = false;  // the running step is the table's last, closed instead of left by Next

  // The page's message loop, with or without the frame on the screen.
  int RunPageLoop(bool show);
  DATADIALOG* CreatePage(int dialogId, void* pageData, const STRING& heading,
                         const STRING& subHeading);
  void DestroyPage();
  void Layout();
  // "$PROGRAM" in the header and in the page's texts replaced by ProductName.
  void NameProduct();
  // Back, Next and Cancel for the first, a middle or the last step; the default one focused.
  void SetButtons(bool first, bool last);
  HFONT MakeFont(int points, HWND control);
};
