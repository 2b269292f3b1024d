// Screen shots of the test display as PNG files, taken with GDI from the screen device context
// (under Wine on Xvfb this reads the X screen, so the shot shows what a user would see).
#pragma once

#include <cstdint>
#include <string>

// Writes `width` x `height` pixels (32-bit BGRX rows, top row first) as an RGB PNG file.
bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels);
// Captures the whole virtual screen into `path`; false when capturing or writing failed.
bool SaveScreenShot(const std::string& path);
// Captures the part of the screen that the visible top-level windows cover (all of it when there
// are none), so that a large screen for high DPI does not fill the shots with empty desktop.
bool SaveWindowsShot(const std::string& path);
// Captures the part of the screen that `window` covers, frame included.
bool SaveWindowShot(const std::string& path, void* window);
