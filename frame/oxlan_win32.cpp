// The language resource library and the logging hot keys of the application frame.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osysfile.h"

bool OXLANAPP::SetApplication(const STRING& programPath, const STRING& baseName,
                              const STRING& version, const char* displayName) {
  gAppName = displayName ? STRING(displayName) : baseName;
  if (gAppName.StrLen > 0 && gAppName.Buffer[0] >= 'a' && gAppName.Buffer[0] <= 'z')
    gAppName.Buffer[0] = (char)(gAppName.Buffer[0] - 32);
  gAppVersion = version;
  STRING prefix = AppRoot(FILENAME(programPath).GetPath()) || "\\" || baseName;
  for (;;) {
    const char* file = gLocale == 7    ? "german.dll"
                       : gLocale == 12 ? "french.dll"
                       : gLocale == 14 ? "hungarian.dll"
                                       : "english.dll";
    STRING path = prefix || file;
    // Resources only: a library planted under this name beside the program runs no code.
    HMODULE module = LoadResourceLibrary(path);
    Logit("OXLANAPP::SetApplication language library %s, handle= %08x, gLocale= %d\n",
          path.Safe(), (unsigned)(UINT_PTR)module, gLocale);
    if (module) {
      if (gResourceModule && gResourceModule != gInstance) FreeLibrary(gResourceModule);
      gResourceModule = module;
      return true;
    }
    if (strcmp(file, "english.dll") != 0) {
      gLocale = 9;
      continue;
    }
    STRING text;
    text.Format("DLL not found:\r%s", path.Safe());
    Logit("OXLANAPP::SetApplication %s\n", text.Safe());
    // An unattended run has nobody to close the box: the exit code tells.
    if (!TestArg("SILENT") && !TestArg("VERYSILENT"))
      MessageBoxA(nullptr, text.Buffer, "OxLan Application", MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(99);
  }
}

namespace {
struct Tone {
  DWORD hz, ms, pauseBefore;
};

void Play(const Tone* tones, int n) {
  for (int i = 0; i < n; i++) {
    if (i > 0) Sleep(tones[i].pauseBefore);
    Beep(tones[i].hz, tones[i].ms);
  }
}
}  // namespace

void OXLANAPP::HotKey(UINT message, WPARAM wParam, LPARAM lParam) {
  UINT key = 0;
  if (message == WM_KEYDOWN) {
    key = (UINT)wParam;
  } else if (message == WM_NOTIFY && lParam) {
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if ((int)hdr->code == -155) key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
  }
  if (key < VK_F5 || key > VK_F9) return;
  if (!(GetKeyState(VK_CONTROL) & 0x8000) || !(GetKeyState(VK_SHIFT) & 0x8000) ||
      (GetKeyState(VK_MENU) & 0x8000))
    return;
  static const Tone kOpen[] = {{440, 200, 0}, {660, 100, 10}, {880, 100, 10}, {880, 100, 100}, {880, 100, 100}};
  static const Tone kClose[] = {{880, 100, 0}, {660, 100, 10}, {440, 100, 10}};
  switch (key) {
    case VK_F5: LogitOption("/LOGIT"); Play(kOpen, 3); break;
    case VK_F6: LogitOption("/LOGITHARD"); Play(kOpen, 4); break;
    case VK_F7: LogitOption("/LOGIT:CONSOLE"); Play(kOpen, 5); break;
    case VK_F8: LogitOption("/LOGITCLOSE"); Play(kClose, 3); break;
    case VK_F9: {
      static const Tone kCrash[] = {{880, 100, 0}, {660, 100, 10}, {440, 100, 10}, {440, 100, 10}, {440, 100, 10}};
      Play(kCrash, 5);
      TestCrashReport();
      break;
    }
    default: break;
  }
}
