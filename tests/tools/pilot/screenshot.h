// Screen shots of the test display as PNG files, taken with GDI from the screen device context
// (under Wine on Xvfb this reads the X screen, so the shot shows what a user would see).
#pragma once

#include <cstdint>
#include <string>

// Writes `width` x `height` pixels (32-bit BGRX rows, top row first) as an RGB PNG file.
bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels);
// Captures the whole virtual screen into `path`; false when capturing or writing failed.
bool SaveScreenShot(const std::string& path);
