// Sets up the test prefix's virtual printer: a 600 dpi A4 PostScript printer of our own
// description on Wine's PostScript driver, writing every job to one file, as the default
// printer; and, where "Courier New" is missing, a monospaced stand-in font under that name.
//   printsetup [output file]     default: printout.ps in the current folder
// The font replacement is read when a process starts, so this runs before the printing tests.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

namespace {

const char kPrinter[] = "Oxlan Test Printer";
const char kDataFile[] = "oxlantest.ppd";

const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"OXLANTST.PPD\"\n"
    "*Manufacturer: \"Oxlan\"\n"
    "*Product: \"(Oxlan Test Printer)\"\n"
    "*PSVersion: \"(3010) 0\"\n"
    "*ModelName: \"Oxlan Test Printer\"\n"
    "*ShortNickName: \"Oxlan Test Printer\"\n"
    "*NickName: \"Oxlan Test Printer\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*TTRasterizer: Type42\n"
    "*DefaultResolution: 600dpi\n"
    "*OpenUI *PageSize: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageRegion\n"
    "*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n"
    "*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n"
    "*PaperDimension A4/A4: \"595 842\"\n"
    "*DefaultFont: Courier\n"
    "*Font Courier: Standard \"(002.004S)\" Standard ROM\n";

bool WriteDescription() {
  char dir[MAX_PATH + 1];
  DWORD need = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (LPBYTE)dir, sizeof dir, &need)) {
    printf("printsetup: no driver directory (%lu)\n", GetLastError());
    return false;
  }
  std::string path = std::string(dir) + "\\" + kDataFile;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    printf("printsetup: cannot write %s\n", path.c_str());
    return false;
  }
  fwrite(kPpd, 1, sizeof kPpd - 1, f);
  fclose(f);
  return true;
}

bool AddDriver() {
  DRIVER_INFO_3A di = {};
  di.cVersion = 3;
  di.pName = const_cast<char*>(kPrinter);
  di.pDriverPath = const_cast<char*>("wineps.drv");
  di.pConfigFile = const_cast<char*>("wineps.drv");
  di.pDataFile = const_cast<char*>(kDataFile);
  if (AddPrinterDriverA(nullptr, 3, (LPBYTE)&di)) return true;
  DWORD err = GetLastError();
  if (err == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) return true;
  printf("printsetup: AddPrinterDriver failed (%lu)\n", err);
  return false;
}

// Adds the printer on `port`, or moves an existing one there.
bool AddOrMovePrinter(const std::string& port) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<char*>(kPrinter), &h, &access)) {
    DWORD need = 0;
    GetPrinterA(h, 2, nullptr, 0, &need);
    std::string buf(need ? need : 1, '\0');
    bool ok = GetPrinterA(h, 2, (LPBYTE)&buf[0], need, &need) != FALSE;
    if (ok) {
      PRINTER_INFO_2A* info = reinterpret_cast<PRINTER_INFO_2A*>(&buf[0]);
      info->pPortName = const_cast<char*>(port.c_str());
      info->pSecurityDescriptor = nullptr;
      ok = SetPrinterA(h, 2, (LPBYTE)info, 0) != FALSE;
    }
    ClosePrinter(h);
    if (!ok) printf("printsetup: cannot move the printer to %s (%lu)\n", port.c_str(), GetLastError());
    return ok;
  }
  PRINTER_INFO_2A pi = {};
  pi.pPrinterName = const_cast<char*>(kPrinter);
  pi.pPortName = const_cast<char*>(port.c_str());
  pi.pDriverName = const_cast<char*>(kPrinter);
  pi.pPrintProcessor = const_cast<char*>("WinPrint");
  pi.pDatatype = const_cast<char*>("RAW");
  h = AddPrinterA(nullptr, 2, (LPBYTE)&pi);
  if (!h) {
    printf("printsetup: AddPrinter failed (%lu)\n", GetLastError());
    return false;
  }
  ClosePrinter(h);
  return true;
}

int CALLBACK FoundFont(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FontExists(const char* face) {
  HDC dc = GetDC(nullptr);
  LOGFONTA lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExA(dc, &lf, FoundFont, (LPARAM)&found, 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Wine substitutes a font of this machine for a missing face from the next process on.
bool ReplaceCourierNew() {
  if (FontExists("Courier New")) return true;
  const char* candidates[] = {"Liberation Mono", "DejaVu Sans Mono", "Nimbus Mono PS", "FreeMono"};
  for (const char* face : candidates) {
    if (!FontExists(face)) continue;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Fonts\\Replacements", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    LONG rc = RegSetValueExA(key, "Courier New", 0, REG_SZ, (const BYTE*)face, (DWORD)strlen(face) + 1);
    RegCloseKey(key);
    printf("printsetup: \"Courier New\" is %s\n", face);
    return rc == ERROR_SUCCESS;
  }
  printf("printsetup: no monospaced font for \"Courier New\"\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port;
  if (argc > 1) {
    port = argv[1];
  } else {
    char dir[MAX_PATH + 1] = ".";
    GetCurrentDirectoryA(sizeof dir, dir);
    port = std::string(dir) + "\\printout.ps";
  }
  if (!WriteDescription() || !AddDriver() || !AddOrMovePrinter(port)) return 1;
  if (!SetDefaultPrinterA(kPrinter)) {
    printf("printsetup: SetDefaultPrinter failed (%lu)\n", GetLastError());
    return 1;
  }
  if (!ReplaceCourierNew()) return 1;
  printf("printsetup: \"%s\" prints to %s\n", kPrinter, port.c_str());
  return 0;
}
