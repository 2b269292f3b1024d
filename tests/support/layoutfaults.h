// The layout check of a dialog or wizard page as the user sees it: controls outside the window,
// controls that overlap, and texts that do not fit their control, at the screen's DPI.
#pragma once

#include <windows.h>

#include <string>

// Faults of the visible controls of `window`, each naming the control with its id, text and
// rectangle; empty when it looks right. A group box may hold controls, and the text of a
// multi-line edit scrolls, so neither counts as a fault.
std::string LayoutFaults(HWND window);
