#include "setup/install_pages.h"

#include <cstring>
#include <vector>

#include "core/binary.h"
#include "frame/oxlan.h"

namespace {

// GetUserGeoID is missing before Windows XP, so it is looked up rather than imported.
int SystemNation() {
  typedef LONG(WINAPI * GETUSERGEOID)(DWORD geoClass);
  HMODULE kernel = GetModuleHandleA("kernel32");
  GETUSERGEOID query =
      kernel ? reinterpret_cast<GETUSERGEOID>(
                   reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserGeoID")))
             : nullptr;
  if (!query) {
    Logit("SETUP::UserNation GetUserGeoID is not available\n");
    return 0;
  }
  const DWORD kGeoClassNation = 16;
  LONG nation = query(kGeoClassNation);
  Logit("SETUP::UserNation GetUserGeoID %ld\n", (long)nation);
  return (int)nation;
}

NATIONQUERY gNationQuery = SystemNation;

}  // namespace

STRING PresetInstallType(const STRING& installedVersion, const STRING& appVersion) {
  int order = STRING::Compare(installedVersion.Text() ? installedVersion.Text() : "",
                              appVersion.Text() ? appVersion.Text() : "");
  if (order < 0) return STRING("2");
  if (order == 0) return STRING("1");
  return STRING();
}

STRING FirstLineOf(const STRING& text) {
  STRING line(text);
  line.MakeNotNull();
  line.Replace("\r", "\n");
  int end = line.Pos("\n");
  if (end >= 0) line.Truncate(end);
  return line;
}

void SetNationQuery(NATIONQUERY query) { gNationQuery = query ? query : SystemNation; }

int UserNation() { return gNationQuery(); }

int LicenseLanguage(int stringCode, int nation) {
  const int kGermany = 94, kSwitzerland = 223, kAustria = 14;
  if (nation == kGermany || nation == kSwitzerland || nation == kAustria) return 49;
  return stringCode;
}

const char* LicenseFileName(int language) {
  if (language == 49) return "LIZENZ.TXT";
  if (language == 12) return "LICENSEFR.TXT";
  return "LICENSE.TXT";
}

STRING PrepareLicenseText(STRING text, const STRING& program) {
  text.MakeNotNull();
  text.Replace("$PROGRAM", program.Text() ? program.Text() : "");
  text.Replace("\r\n", "\n");
  text.Replace("\n", "\r\n");
  return text;
}

STRING LoadLicenseText(int language, const STRING& program) {
  const char* name = LicenseFileName(language);
  BINARY text;
  if (!text.Load(STRING(name), "rb")) {
    Logit("SETUP::LoadLicenseText %s not readable, built-in text %d\n", name, language);
    text = STRING(BuiltInLicense(language));
  }
  return PrepareLicenseText(text, program);
}

STRING FinalInstallDir(const STRING& directory, const STRING& appName) {
  STRING dir(directory);
  dir.MakeNotNull();
  if (dir.Length() > 0 && dir.At(dir.Length() - 1) == '\\') dir.Truncate(dir.Length() - 1);
  if (dir.Length() < 5) {
    dir.Append("\\");
    dir.Append(appName.Text() ? appName.Text() : "");
  }
  return dir;
}

STRING FolderOf(const STRING& path) {
  STRING folder(path);
  folder.MakeNotNull();
  int cut = -1;
  for (int i = 0; i < folder.Length(); i++)
    if (folder.At(i) == '\\' || folder.At(i) == '/') cut = i;
  folder.Truncate(cut < 0 ? 0 : cut);
  return folder;
}

STRING ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  int length = control ? GetWindowTextLengthA(control) : 0;
  std::vector<char> buffer(length + 1, 0);
  if (control) GetWindowTextA(control, buffer.data(), length + 1);
  return STRING(buffer.data());
}

STRING ControlTextReplaced(HWND dialog, int id, const char* from, const STRING& to) {
  STRING text = ControlText(dialog, id);
  text.Replace(from, to.Text() ? to.Text() : "");
  return text;
}

HFONT SetArialFont(HWND control, int points, bool bold) {
  HDC dc = GetDC(control);
  int height = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(control, dc);
  HFONT font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  Logit("SETUP::SetArialFont %d%s %08x for %08x\n", points, bold ? " bold" : "",
        (unsigned)(UINT_PTR)font, (unsigned)(UINT_PTR)control);
  if (font && control) SendMessageA(control, WM_SETFONT, (WPARAM)font, TRUE);
  return font;
}

namespace {

// A packed bitmap (header, colour table, pixels) as a bitmap of the screen, with every
// colour-table entry `from` made `to`. `bitsAt` is where the pixels start (0: right after the
// colour table). `what` names the picture in the log.
HBITMAP MappedDib(const BYTE* bytes, DWORD size, DWORD bitsAt, COLORREF from, COLORREF to,
                  const char* what) {
  if (!bytes || size < sizeof(BITMAPINFOHEADER)) {
    Logit("SETUP::LoadMappedBitmap %s is too short (%lu bytes)\n", what, (unsigned long)size);
    return nullptr;
  }
  // A private copy, so the colour table can be changed.
  std::vector<BYTE> copy(bytes, bytes + size);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(copy.data());
  const BITMAPINFOHEADER& h = info->bmiHeader;
  DWORD colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
  DWORD header = h.biSize + colours * sizeof(RGBQUAD) +
                 (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER) ? 3 * sizeof(DWORD) : 0);
  if (bitsAt == 0) bitsAt = header;
  // Uncompressed pixels must all be there: the system reads them without knowing the size.
  unsigned long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
  unsigned long long stride = ((unsigned long long)(h.biWidth > 0 ? h.biWidth : 0) * h.biBitCount + 31) / 32 * 4;
  bool complete = h.biCompression != BI_RGB || bitsAt + stride * rows <= size;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || colours > 256 || header > size || bitsAt > size ||
      !complete) {
    Logit("SETUP::LoadMappedBitmap %s has a damaged header\n", what);
    return nullptr;
  }
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(copy.data() + h.biSize);
  int mapped = 0;
  for (DWORD i = 0; i < colours; i++) {
    if (RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue) != from) continue;
    table[i].rgbRed = GetRValue(to);
    table[i].rgbGreen = GetGValue(to);
    table[i].rgbBlue = GetBValue(to);
    mapped++;
  }
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, copy.data() + bitsAt, info,
                                  DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  Logit("SETUP::LoadMappedBitmap %s %ldx%ld %d bits, %d colours mapped: %08x\n", what,
        (long)h.biWidth, (long)h.biHeight, (int)h.biBitCount, mapped,
        (unsigned)(UINT_PTR)bitmap);
  return bitmap;
}

}  // namespace

HBITMAP LoadMappedBitmap(HMODULE module, int id, COLORREF from, COLORREF to) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  DWORD size = found ? SizeofResource(module, found) : 0;
  if (!bytes) {
    Logit("SETUP::LoadMappedBitmap %d not found (%lu)\n", id, (unsigned long)GetLastError());
    return nullptr;
  }
  STRING what;
  what.Format("%d", id);
  return MappedDib(bytes, size, 0, from, to, what.Text());
}

HBITMAP LoadMappedBitmapFile(const STRING& file, COLORREF from, COLORREF to) {
  BINARY bytes;
  if (!bytes.Load(file, "rb")) {
    Logit("SETUP::LoadMappedBitmap %s cannot be read\n", file.Safe());
    return nullptr;
  }
  // A .bmp file is the packed bitmap behind a file header that says where the pixels start.
  const DWORD kFileHeader = 14;
  const BYTE* data = reinterpret_cast<const BYTE*>(bytes.Text());
  DWORD size = (DWORD)bytes.Length();
  if (size < kFileHeader || data[0] != 'B' || data[1] != 'M') {
    Logit("SETUP::LoadMappedBitmap %s is not a bitmap file\n", file.Safe());
    return nullptr;
  }
  DWORD bitsAt = (DWORD)data[10] | (DWORD)data[11] << 8 | (DWORD)data[12] << 16 | (DWORD)data[13] << 24;
  if (bitsAt <= kFileHeader) {
    Logit("SETUP::LoadMappedBitmap %s has a damaged header\n", file.Safe());
    return nullptr;
  }
  return MappedDib(data + kFileHeader, size - kFileHeader, bitsAt - kFileHeader, from, to,
                   file.Text());
}
