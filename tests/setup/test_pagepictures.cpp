// The maker's pictures on the install pages: the header icon from HeaderIcon or IdIcon and the
// finish picture from FinishPicture, read back from the wizard's controls while the pages are
// up; a file that is missing or of another kind gives the built-in picture. The choice of the
// art for a DPI and the fitting into the page as plain rules.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/pagepictures.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/watchdog.h"

namespace {

void Put16(std::string& b, unsigned v) { b += (char)(v & 255), b += (char)(v >> 8 & 255); }
void Put32(std::string& b, unsigned v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

void PutInfoHeader(std::string& b, int width, int height, int bits, unsigned colours) {
  Put32(b, 40), Put32(b, (unsigned)width), Put32(b, (unsigned)height), Put16(b, 1), Put16(b, bits);
  Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, colours), Put32(b, 0);
}

// A .bmp of 256 colours: a red frame of `border` pixels around blue, in a palette.
std::string PaletteBitmap(int width, int height, int border) {
  int stride = (width + 3) & ~3;
  std::string pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < stride; x++) {
      bool frame = x < border || y < border || x >= width - border || y >= height - border;
      pixels += (char)(frame ? 0 : 1);
    }
  std::string info;
  PutInfoHeader(info, width, height, 8, 2);
  info += std::string("\x00\x00\xff\x00", 4);  // 0: pure red (blue, green, red, 0)
  info += std::string("\xc8\x00\x00\x00", 4);  // 1: blue
  std::string file = "BM";
  Put32(file, (unsigned)(14 + info.size() + pixels.size())), Put32(file, 0), Put32(file, (unsigned)(14 + info.size()));
  return file + info + pixels;
}

// A .bmp of 24 bits filled with one colour.
std::string TrueColourBitmap(int width, int height, COLORREF colour) {
  int stride = (width * 3 + 3) & ~3;
  std::string row;
  for (int x = 0; x < width; x++) row += (char)GetBValue(colour), row += (char)GetGValue(colour), row += (char)GetRValue(colour);
  row.resize(stride, 0);
  std::string info;
  PutInfoHeader(info, width, height, 24, 0);
  std::string file = "BM";
  Put32(file, (unsigned)(14 + info.size() + row.size() * height)), Put32(file, 0), Put32(file, (unsigned)(14 + info.size()));
  file += info;
  for (int y = 0; y < height; y++) file += row;
  return file;
}

// An .ico whose image of each size is filled with its own colour, so the size shown tells which.
struct ICONIMAGE {
  int side;
  COLORREF colour;
};
std::string IconFile(const std::vector<ICONIMAGE>& images) {
  std::string head, data;
  Put16(head, 0), Put16(head, 1), Put16(head, (unsigned)images.size());
  unsigned offset = 6 + 16 * (unsigned)images.size();
  for (const ICONIMAGE& i : images) {
    std::string image;
    PutInfoHeader(image, i.side, 2 * i.side, 32, 0);
    for (int p = 0; p < i.side * i.side; p++)
      image += (char)GetBValue(i.colour), image += (char)GetGValue(i.colour), image += (char)GetRValue(i.colour), image += '\xff';
    image += std::string((size_t)((i.side + 31) / 32 * 4 * i.side), '\0');  // the mask: all shown
    head += (char)(i.side & 255), head += (char)(i.side & 255), head += '\0', head += '\0';
    Put16(head, 1), Put16(head, 32), Put32(head, (unsigned)image.size()), Put32(head, offset);
    offset += (unsigned)image.size();
    data += image;
  }
  return head + data;
}

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// A pixel of a bitmap as "rrggbb".
std::string PixelOf(HBITMAP bitmap, int x, int y) {
  BITMAP b{};
  if (!GetObjectA(bitmap, sizeof b, &b)) return "none";
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = b.bmWidth;
  info.bmiHeader.biHeight = -b.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels((size_t)b.bmWidth * b.bmHeight);
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, (UINT)b.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  if (rows != b.bmHeight) return "unreadable";
  DWORD p = pixels[(size_t)y * b.bmWidth + x];
  return Hex(RGB(p >> 16 & 255, p >> 8 & 255, p & 255));
}

std::string SizeOf(HBITMAP bitmap) {
  BITMAP b{};
  if (!GetObjectA(bitmap, sizeof b, &b)) return "none";
  return std::to_string(b.bmWidth) + "x" + std::to_string(b.bmHeight);
}

// An icon as "<side>x<side> <colour in its middle>", or "none".
std::string IconText(HICON icon) {
  ICONINFO ii{};
  if (!icon || !GetIconInfo(icon, &ii)) return "none";
  BITMAP b{};
  GetObjectA(ii.hbmColor, sizeof b, &b);
  std::string seen = SizeOf(ii.hbmColor) + " " + PixelOf(ii.hbmColor, b.bmWidth / 2, b.bmHeight / 2);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return seen;
}

std::string IconSeen(HWND frame) {
  return IconText((HICON)SendDlgItemMessageA(frame, IDC_FRAME_ICON, STM_GETICON, 0, 0));
}

// Icon `id` of the program at `side` pixels, loaded here without the program's help.
std::string ProgramIcon(int id, int side) {
  HICON icon = (HICON)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, side, side, 0);
  std::string text = IconText(icon);
  if (icon) DestroyIcon(icon);
  return text;
}

SETUPDIALOGBOX* gFrame = nullptr;
std::string gSeen;
SIZE gPicture, gArea;  // the finish picture's size and its control's

// Reads the finish page while it is up, then closes the wizard.
void CALLBACK ProbeFinish(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND page = gFrame->pSubDlg->Hwnd();
  HWND still = GetDlgItem(page, IDC_FINISH_PICTURE);
  HBITMAP picture = (HBITMAP)SendMessageA(still, STM_GETIMAGE, IMAGE_BITMAP, 0);
  BITMAP b{};
  GetObjectA(picture, sizeof b, &b);
  RECT area;
  GetClientRect(still, &area);
  gPicture = SIZE{b.bmWidth, b.bmHeight};
  gArea = SIZE{area.right, area.bottom};
  gSeen = "icon " + IconSeen(gFrame->Hwnd()) + "; picture " + SizeOf(picture) + " corner " +
          PixelOf(picture, 0, 0) + " middle " + PixelOf(picture, b.bmWidth / 2, b.bmHeight / 2) +
          (b.bmWidth <= area.right && b.bmHeight <= area.bottom ? " fits" : " too large");
  PostMessageA(GetDlgItem(gFrame->Hwnd(), IDCANCEL), BM_CLICK, 0, 0);
}

int WINAPI ProbeHook(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR) {
  if (reason == HOOKSTEPENTER && value == STEPFINISH) SetTimer(nullptr, 0, 300, ProbeFinish);
  return 1;
}

// The welcome page passes on by itself; the finish page is probed and closed.
std::string RunWelcomeAndFinish() {
  STEP steps[] = {{STEPWELCOME, 2912, 2913, 2001, nullptr, WelcomeStep, 0},
                  {STEPFINISH, 2918, 2919, 2009, nullptr, FinishStep, 0},
                  {STEPCLOSING, 0, 0, 0, nullptr, nullptr, 0}};
  SETUPDIALOGBOX frame("Pictures test", "?", -1);
  frame.Hook = ProbeHook;
  gFrame = &frame;
  gSeen = "not probed";
  WATCHDOG dog(30000);
  EXPECT_EQ(frame.Run(steps, STEPFINISH), 1);
  gFrame = nullptr;
  return gSeen;
}

// The picture the finish page should show.
enum PICTURE { BUILTIN, MAKERS, LARGE };

// On a screen of 96 DPI, and of 144 and 192 DPI under test_installpages_dpi.
TEST(PagePictures, TheMakersFilesOrTheBuiltInPictures) {
  gResourceModule = LoadBeside("setupenglish.dll");
  ASSERT_TRUE(gResourceModule);
  int dpi = PAGEPICTURES::ScreenDpi();
  int side = dpi == 96 ? 32 : dpi == 144 ? 48 : dpi == 192 ? 64 : 0;
  ASSERT_NE(side, 0) << "a screen of 96, 144 or 192 DPI, not " << dpi;
  bool doubled = dpi >= 144;
  WriteFile("brand.ico", IconFile({{16, RGB(255, 0, 255)}, {32, RGB(0, 128, 255)}, {48, RGB(255, 128, 0)}}));
  WriteFile("brand.bmp", PaletteBitmap(130, 110, 4));
  WriteFile("brand2x.bmp", TrueColourBitmap(260, 220, RGB(0, 160, 0)));
  WriteFile("large.bmp", TrueColourBitmap(400, 200, RGB(90, 90, 90)));
  WriteFile("notabitmap.bmp", "GIF89a, not a bitmap");
  // The built-in picture as the program carries it, shown as it is below 144 DPI.
  HBITMAP builtIn = (HBITMAP)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_FINISH_PICTURE),
                                        IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
  ASSERT_TRUE(builtIn);
  std::string builtInSeen = "picture " + SizeOf(builtIn) + " corner " + PixelOf(builtIn, 0, 0) + " middle " +
                            PixelOf(builtIn, 65, 55) + " fits";
  DeleteObject(builtIn);
  std::string face = Hex(GetSysColor(COLOR_BTNFACE));
  // The maker's icon at the DPI's size: its 32 pixel image at 96 DPI, its largest (48) above.
  std::string makersIcon = std::to_string(side) + "x" + std::to_string(side) + (side == 32 ? " 0080ff" : " ff8000");

  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;
    std::string icon;
    PICTURE picture;
  } cases[] = {
      {"today's look", {}, "none", BUILTIN},
      {"a built-in icon", {{"IdIcon", "2"}}, ProgramIcon(2, side), BUILTIN},
      {"the maker's icon and picture",
       {{"IdIcon", "1"}, {"HeaderIcon", "brand.ico"}, {"FinishPicture", "brand.bmp"}, {"FinishPicture2x", "brand2x.bmp"}},
       makersIcon, MAKERS},
      {"missing files", {{"IdIcon", "1"}, {"HeaderIcon", "gone.ico"}, {"FinishPicture", "gone.bmp"}},
       ProgramIcon(1, side), BUILTIN},
      {"files of another kind", {{"HeaderIcon", "notabitmap.bmp"}, {"FinishPicture", "notabitmap.bmp"}}, "none", BUILTIN},
      {"a picture too large for the page", {{"FinishPicture", "large.bmp"}}, "none", LARGE},
  };
  for (const Case& c : cases) {
    gSetupConfig = HASH();
    gSetupConfig.Get("AppName") = STRING("Notely");
    gSetupConfig.Get("IniKey") = STRING("OxLanPicturesTest");
    gSetupConfig.Get("InstallSkipInstallType") = STRING("1");
    for (const auto& k : c.keys) gSetupConfig.Get(k.first) = STRING(k.second);
    std::string seen = RunWelcomeAndFinish();
    std::string trace = std::string(c.name) + " at " + std::to_string(dpi) + " DPI: " + seen + " in " +
                        std::to_string(gArea.cx) + "x" + std::to_string(gArea.cy);
    EXPECT_EQ(seen.substr(0, seen.find(';')), "icon " + c.icon) << trace;
    std::string picture = seen.substr(seen.find(';') + 2);
    bool fills = gPicture.cx == gArea.cx || gPicture.cy == gArea.cy;
    if (c.picture == LARGE) {
      // Scaled down to the page's place, keeping its proportions (2:1).
      EXPECT_NE(picture.find("corner 5a5a5a middle 5a5a5a fits"), std::string::npos) << trace;
      EXPECT_TRUE(fills) << trace;
      EXPECT_NEAR(gPicture.cx, 2 * gPicture.cy, 2) << trace;
    } else if (c.picture == MAKERS && !doubled) {
      // The palette picture's pure red frame takes the page's colour.
      EXPECT_EQ(picture, "picture 130x110 corner " + face + " middle 0000c8 fits") << trace;
    } else if (c.picture == MAKERS) {
      // The picture at twice the size, scaled to the place it has at this DPI.
      EXPECT_NE(picture.find("corner 00a000 middle 00a000 fits"), std::string::npos) << trace;
      EXPECT_TRUE(fills || (gPicture.cx == 260 && gPicture.cy == 220)) << trace;
    } else if (!doubled) {
      EXPECT_EQ(picture, builtInSeen) << trace;
    } else {
      // The built-in picture at twice the size: larger than the small one, within the page.
      EXPECT_GT(gPicture.cx, 130) << trace;
      EXPECT_NE(picture.find(" fits"), std::string::npos) << trace;
    }
  }
  for (const char* name : {"brand.ico", "brand.bmp", "brand2x.bmp", "large.bmp", "notabitmap.bmp"}) DeleteFileA(name);
}

TEST(PagePictures, ArtForTheDpiAndFittingIntoThePage) {
  struct Dpi {
    int dpi;
    bool doubled;
    int iconSide;
  } dpis[] = {{96, false, 32}, {120, false, 40}, {143, false, 48}, {144, true, 48}, {192, true, 64}};
  for (const Dpi& d : dpis) {
    EXPECT_EQ(PAGEPICTURES::UseDoubleArt(d.dpi), d.doubled) << d.dpi;
    EXPECT_EQ(PAGEPICTURES::HeaderIconSize(d.dpi), d.iconSide) << d.dpi;
  }
  struct Fit {
    SIZE art, area, fitted;
  } fits[] = {
      {{130, 110}, {130, 110}, {130, 110}},  // exactly
      {{130, 110}, {195, 165}, {130, 110}},  // never enlarged
      {{260, 220}, {195, 165}, {195, 165}},  // 2x art at 144 DPI
      {{260, 220}, {130, 110}, {130, 110}},
      {{400, 200}, {130, 110}, {130, 65}},   // the width decides
      {{100, 300}, {130, 110}, {37, 110}},   // the height decides
      {{0, 0}, {130, 110}, {0, 0}},
  };
  for (const Fit& f : fits) {
    SIZE got = PAGEPICTURES::FitInside(f.art, f.area);
    EXPECT_EQ(std::to_string(got.cx) + "x" + std::to_string(got.cy),
              std::to_string(f.fitted.cx) + "x" + std::to_string(f.fitted.cy))
        << f.art.cx << "x" << f.art.cy << " in " << f.area.cx << "x" << f.area.cy;
  }
}

}  // namespace
