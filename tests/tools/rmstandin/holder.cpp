// A program that holds its own .exe and its library "holderlib.dll" open, as a running product
// does, until it is closed (WM_CLOSE to its window; "/stubborn" ignores that). Each start adds a
// line to the file that OXLAN_HOLDER_LOG names.
#include <windows.h>

#include <string>

namespace {

bool gStubborn = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (!gStubborn) DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

HANDLE Hold(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  gStubborn = strstr(commandLine, "/stubborn") != nullptr;
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder(self);
  folder.resize(folder.find_last_of('\\'));
  HMODULE library = LoadLibraryA((folder + "\\holderlib.dll").c_str());
  HANDLE exe = Hold(self);
  HANDLE dll = Hold(folder + "\\holderlib.dll");
  if (!library || exe == INVALID_HANDLE_VALUE || dll == INVALID_HANDLE_VALUE) return 2;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = "OxLanTestHolder";
  RegisterClassA(&wc);
  HWND window = CreateWindowA(wc.lpszClassName, "holder", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, instance, nullptr);
  if (!window) return 3;

  char log[MAX_PATH];
  if (GetEnvironmentVariableA("OXLAN_HOLDER_LOG", log, sizeof log)) {
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    std::string line = "started " + std::to_string(GetCurrentProcessId()) + "\r\n";
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
      WriteFile(file, line.data(), (DWORD)line.size(), &written, nullptr);
      CloseHandle(file);
    }
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  CloseHandle(exe);
  CloseHandle(dll);
  FreeLibrary(library);
  return 0;
}
