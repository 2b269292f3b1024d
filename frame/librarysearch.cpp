// Where the process loads libraries from: the default search limited to the system folder, and
// the full paths by which the frame and the setup load the libraries they name themselves.
#include <windows.h>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

// Search flags of newer systems; the older headers of the 32-bit build lack them.
#ifndef LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#endif
#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif
#ifndef LOAD_LIBRARY_AS_IMAGE_RESOURCE
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#endif

namespace {
bool gSearchFlagsKnown = false;

// Loaded by name by the system's own code after the program started: themes and the window
// manager, profiles and the shell's property store, COM's catalogue, access lists and crypto,
// text services, accessibility, printing's and version information's helpers.
const char* const kLateLibraries[] = {
    "uxtheme.dll", "dwmapi.dll",   "userenv.dll",  "profapi.dll", "propsys.dll",  "apphelp.dll",
    "cryptbase.dll", "sspicli.dll", "secur32.dll", "ntmarta.dll", "rsaenh.dll",   "clbcatq.dll",
    "oleacc.dll",  "msctf.dll",    "setupapi.dll", "shfolder.dll", "msimg32.dll", "version.dll",
    nullptr};
}  // namespace

bool OXLANAPP::RestrictLibrarySearch() {
  typedef BOOL(WINAPI * SETDEFAULTDLLDIRECTORIES)(DWORD);
  typedef BOOL(WINAPI * SETDLLDIRECTORYA)(LPCSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return false;
  SETDEFAULTDLLDIRECTORIES setDefault = reinterpret_cast<SETDEFAULTDLLDIRECTORIES>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    gSearchFlagsKnown = true;
    Logit("OXLANAPP library search limited to the system folder\n");
    return true;
  }
  // Older systems: at least the current directory leaves the search, and what the system
  // loads later by name is loaded now from the system folder.
  SETDLLDIRECTORYA setDirectory = reinterpret_cast<SETDLLDIRECTORYA>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  bool ok = setDirectory && setDirectory("");
  Logit("OXLANAPP library search without the current directory: %d\n", ok ? 1 : 0);
  PreloadSystemLibraries();
  return ok;
}

int OXLANAPP::PreloadSystemLibraries(const char* const** names) {
  if (names) *names = kLateLibraries;
  int loaded = 0;
  for (const char* const* name = kLateLibraries; *name; name++) {
    STRING path = SystemLibraryPath(*name);
    // Missing ones are missing on this system; nobody can load them from the system folder.
    if (path.IsEmpty() || GetFileAttributesA(path.Text()) == INVALID_FILE_ATTRIBUTES) continue;
    // Kept loaded for the life of the process, as the system would keep them.
    if (LoadLibraryA(path.Text())) loaded++;
    else Logit("OXLANAPP cannot load %s (error %lu)\n", path.Safe(), GetLastError());
  }
  Logit("OXLANAPP %d system libraries loaded from the system folder\n", loaded);
  return loaded;
}

STRING OXLANAPP::SystemLibraryPath(const char* fileName) {
  char folder[MAX_PATH];
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return STRING();
  STRING path(folder);
  path.Append("\\");
  path.Append(fileName);
  return path;
}

STRING OXLANAPP::ProgramLibraryPath(const char* fileName) {
  char self[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return STRING();
  STRING path(self, (int)n, 0);
  int cut = path.Length() - 1;
  while (cut >= 0 && path.At(cut) != '\\' && path.At(cut) != '/') cut--;
  path.Truncate(cut + 1);
  path.Append(fileName);
  return path;
}

HMODULE OXLANAPP::LoadLibraryByPath(const STRING& path) {
  if (path.IsEmpty()) return nullptr;
  // The library's own folder serves its dependencies, the system folder the rest; where the
  // system lacks these flags, a full path is still searched nowhere else for the library itself.
  HMODULE module = nullptr;
  if (gSearchFlagsKnown)
    module = LoadLibraryExA(path.Text(), nullptr,
                            LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  else
    module = LoadLibraryA(path.Text());
  Logit("OXLANAPP::LoadLibraryByPath %s handle= %08x\n", path.Safe(), (unsigned)(UINT_PTR)module);
  return module;
}

HMODULE OXLANAPP::LoadResourceLibrary(const STRING& path) {
  if (path.IsEmpty()) return nullptr;
  // Mapped as an image where the system can (Vista on), so that resources are found as in a
  // loaded library; older systems know the plain data file only.
  HMODULE module = LoadLibraryExA(path.Text(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  DWORD error = module ? 0 : GetLastError();
  if (!module && error == ERROR_INVALID_PARAMETER) {
    module = LoadLibraryExA(path.Text(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    error = module ? 0 : GetLastError();
  }
  Logit("OXLANAPP::LoadResourceLibrary %s handle= %08x (error %lu)\n", path.Safe(), (unsigned)(UINT_PTR)module,
        (unsigned long)error);
  return module;
}
