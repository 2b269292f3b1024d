// PNG encoding with zlib and the GDI screen capture.
#include "tests/tools/pilot/screenshot.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {
void Put32(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back((unsigned char)(v >> 24));
  out.push_back((unsigned char)(v >> 16));
  out.push_back((unsigned char)(v >> 8));
  out.push_back((unsigned char)v);
}

void Chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t n) {
  Put32(out, (uint32_t)n);
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, (uInt)(n + 4));
  Put32(out, (uint32_t)crc);
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  std::vector<unsigned char> raw;
  raw.reserve((size_t)height * (1 + 3 * (size_t)width));
  for (int y = 0; y < height; y++) {
    raw.push_back(0);  // filter type: none
    const uint32_t* row = pixels + (size_t)y * width;
    for (int x = 0; x < width; x++) {
      raw.push_back((unsigned char)(row[x] >> 16));
      raw.push_back((unsigned char)(row[x] >> 8));
      raw.push_back((unsigned char)row[x]);
    }
  }
  uLongf packedSize = compressBound((uLong)raw.size());
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 6) != Z_OK) return false;

  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  Put32(header, (uint32_t)width);
  Put32(header, (uint32_t)height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
  Chunk(png, "IHDR", header.data(), header.size());
  Chunk(png, "IDAT", packed.data(), packedSize);
  Chunk(png, "IEND", nullptr, 0);

  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
  return fclose(f) == 0 && ok;
}

namespace {
bool SaveScreenRect(const std::string& path, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi;
  ZeroMemory(&bi, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory && bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY) != FALSE;
    GdiFlush();
    if (ok) ok = WritePng(path, width, height, static_cast<const uint32_t*>(bits));
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}
}  // namespace

bool SaveScreenShot(const std::string& path) {
  return SaveScreenRect(path, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

namespace {
BOOL CALLBACK AddVisibleWindow(HWND window, LPARAM data) {
  RECT r, *all = reinterpret_cast<RECT*>(data);
  if (IsWindowVisible(window) && GetWindowRect(window, &r) && !IsRectEmpty(&r)) UnionRect(all, all, &r);
  return TRUE;
}
}  // namespace

bool SaveWindowsShot(const std::string& path) {
  RECT screen = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  RECT all = {0, 0, 0, 0}, shown;
  EnumWindows(AddVisibleWindow, reinterpret_cast<LPARAM>(&all));
  if (!IntersectRect(&shown, &all, &screen)) shown = screen;
  return SaveScreenRect(path, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
}

bool SaveWindowShot(const std::string& path, void* window) {
  RECT r;
  if (!GetWindowRect(static_cast<HWND>(window), &r)) return false;
  return SaveScreenRect(path, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
