// SETUPDIALOGBOX: the wizard window of installation and removal. A frame with a white header,
// a page area and Back, Next and Cancel that runs a step table page by page.
#pragma once

#include <windows.h>

#include "core/strings.h"
#include "hooks/setuphook.h"
#include "hooks/steptable.h"
#include "toolkit/datadialogs.h"
#include "toolkit/wincontrols_win32.h"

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

  // Creates the frame from template 10702 of the language library and lays it out.
  SETUPDIALOGBOX(const char* caption, const char* cancelQuestion, int subHeadingFontSize);
  ~SETUPDIALOGBOX() override;

  // Runs `steps` from slot 0 until the step with id `lastId` is closed (1) or the user cancels
  // and confirms it (0).
  int Run(STEP* steps, int lastId);
  // For a step callback: shows the frame with the current page and returns the navigation code
  // of the frame button that ended it (STEPNEXT, STEPBACK or STEPCANCEL).
  int RunPage();

  LRESULT DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HLINE3D* Separators[2] = {nullptr, nullptr};  // under the header (100) and above the buttons (101)
  HBRUSH WhiteBrush = nullptr;
  STRING CancelText;  // Cancel's caption from the template, for every step but the last

  DATADIALOG* CreatePage(int dialogId, void* pageData, const STRING& heading,
                         const STRING& subHeading);
  void DestroyPage();
  void Layout();
  // Back, Next and Cancel for the first, a middle or the last step; the default one focused.
  void SetButtons(bool first, bool last);
  HFONT MakeFont(int points, HWND control);
};
