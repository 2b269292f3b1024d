// The pictures of the wizard: the header icon and the finish page's picture, from the maker's
// files named in setup.cfg or the program's own resources, chosen and sized for the screen's DPI.
#pragma once

#include <windows.h>

#include "core/strings.h"

// The program's own finish pictures: for screens below 144 DPI, and at twice the size for the rest.
#define IDB_FINISH_PICTURE 2070
#define IDB_FINISH_PICTURE2X 2071

namespace PAGEPICTURES {
// The pixels per logical inch of the screen the wizard is shown on.
int ScreenDpi();
// Whether pictures drawn at twice the size suit a screen of `dpi` (144 and above).
bool UseDoubleArt(int dpi);
// `art` made to fit into `area`, keeping its proportions; never larger than it was.
SIZE FitInside(SIZE art, SIZE area);
// The header icon's side in pixels at `dpi`: 32 at 96 DPI, growing with it.
int HeaderIconSize(int dpi);

// The header icon: the file of `HeaderIcon` when set and readable, else icon `IdIcon` of the
// program when set, else null (the header shows none). Loaded at the size of the screen's DPI;
// the caller destroys it.
HICON LoadHeaderIcon();
// Shows `icon` in the header of `frame` and destroys the one shown before (all header icons come
// from here). A null icon leaves the header as it is.
void SetHeaderIcon(HWND frame, HICON icon);
// Icon `id` of the program at the header's size for the screen's DPI; null when it is missing.
HICON LoadProgramIcon(int id);
// The finish picture for `still`: the file of `FinishPicture2x` (on screens of 144 DPI and more)
// or `FinishPicture`, else the program's own at the screen's scale; pure red in a palette
// picture takes the button face's colour. Shrunk to fit the control. The caller deletes it.
HBITMAP LoadFinishPicture(HWND still);
}  // namespace PAGEPICTURES
