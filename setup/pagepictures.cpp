#include "setup/pagepictures.h"

#include "frame/oxlan.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/setupconfig.h"

namespace {

const int kDoubleArtDpi = 144;

// A maker's file of the distribution folder, `name` as `key` gives it; null when unset or missing.
STRING MakerFile(const char* key, const STRING& name) {
  if (name.IsEmpty()) return STRING();
  if (!FILENAME(name).Exists()) {
    Logit("SETUP::PagePictures %s %s not found: the built-in picture is shown\n", key, name.Safe());
    return STRING();
  }
  return name;
}

// `bitmap` scaled to `size` with the smoothing the system offers; the original is deleted.
HBITMAP Scaled(HBITMAP bitmap, SIZE size) {
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return bitmap;
  if (info.bmWidth == size.cx && info.bmHeight == size.cy) return bitmap;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP scaled = CreateCompatibleBitmap(screen, size.cx, size.cy);
  HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, scaled);
  SetStretchBltMode(to, HALFTONE);
  SetBrushOrgEx(to, 0, 0, nullptr);
  BOOL ok = StretchBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  Logit("SETUP::PagePictures scaled %ldx%ld to %ldx%ld ok= %d\n", (long)info.bmWidth,
        (long)info.bmHeight, (long)size.cx, (long)size.cy, ok ? 1 : 0);
  if (!ok || !scaled) {
    if (scaled) DeleteObject(scaled);
    return bitmap;
  }
  DeleteObject(bitmap);
  return scaled;
}

}  // namespace

int PAGEPICTURES::ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

bool PAGEPICTURES::UseDoubleArt(int dpi) { return dpi >= kDoubleArtDpi; }

SIZE PAGEPICTURES::FitInside(SIZE art, SIZE area) {
  if (art.cx <= 0 || art.cy <= 0 || area.cx <= 0 || area.cy <= 0) return art;
  if (art.cx <= area.cx && art.cy <= area.cy) return art;
  // The side that overflows more decides the scale.
  if ((long long)art.cx * area.cy >= (long long)art.cy * area.cx)
    return SIZE{area.cx, (LONG)MulDiv(art.cy, area.cx, art.cx)};
  return SIZE{(LONG)MulDiv(art.cx, area.cy, art.cy), area.cy};
}

int PAGEPICTURES::HeaderIconSize(int dpi) { return MulDiv(32, dpi, 96); }

void PAGEPICTURES::SetHeaderIcon(HWND frame, HICON icon) {
  if (!icon) return;
  HICON old = (HICON)SendDlgItemMessageA(frame, IDC_FRAME_ICON, STM_SETICON, (WPARAM)icon, 0);
  if (old && old != icon) DestroyIcon(old);
}

HICON PAGEPICTURES::LoadProgramIcon(int id) {
  int side = HeaderIconSize(ScreenDpi());
  HICON icon = (HICON)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, side,
                                 side, LR_DEFAULTCOLOR);
  Logit("SETUP::PagePictures icon %d at %d px: %08x\n", id, side, (unsigned)(UINT_PTR)icon);
  return icon;
}

HICON PAGEPICTURES::LoadHeaderIcon() {
  STRING file = MakerFile("HeaderIcon", ConfigText(gSetupConfig, "HeaderIcon"));
  if (file.HasText()) {
    int side = HeaderIconSize(ScreenDpi());
    HICON icon = (HICON)LoadImageA(nullptr, file.Text(), IMAGE_ICON, side, side, LR_LOADFROMFILE);
    Logit("SETUP::PagePictures header icon %s at %d px: %08x\n", file.Safe(), side,
          (unsigned)(UINT_PTR)icon);
    if (icon) return icon;
  }
  if (!ConfigSet(gSetupConfig, "IdIcon")) return nullptr;
  return LoadProgramIcon(ConfigNumber(gSetupConfig, "IdIcon"));
}

HBITMAP PAGEPICTURES::LoadFinishPicture(HWND still) {
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  bool doubled = UseDoubleArt(ScreenDpi());
  HBITMAP picture = nullptr;
  STRING file = doubled ? MakerFile("FinishPicture2x", ConfigText(gSetupConfig, "FinishPicture2x")) : STRING();
  if (file.IsNull()) file = MakerFile("FinishPicture", ConfigText(gSetupConfig, "FinishPicture"));
  if (file.HasText()) {
    picture = LoadMappedBitmapFile(file, RGB(255, 0, 0), face);
    Logit("SETUP::PagePictures finish picture %s: %08x\n", file.Safe(), (unsigned)(UINT_PTR)picture);
  }
  HMODULE self = GetModuleHandleA(nullptr);
  if (!picture && doubled) picture = LoadMappedBitmap(self, IDB_FINISH_PICTURE2X, RGB(255, 0, 0), face);
  if (!picture) picture = LoadMappedBitmap(self, IDB_FINISH_PICTURE, RGB(255, 0, 0), face);
  if (!picture || !still) return picture;
  RECT area;
  GetClientRect(still, &area);
  BITMAP info{};
  GetObjectA(picture, sizeof info, &info);
  SIZE fitted = FitInside(SIZE{info.bmWidth, info.bmHeight}, SIZE{area.right, area.bottom});
  return Scaled(picture, fitted);
}
