// A stand-in of the system's Restart Manager ("rstrtmgr.dll") for the tests: Wine's finds no
// program. It reports every running program whose own .exe is among the registered files,
// closes it by WM_CLOSE to its windows (ended when forced), and starts it again on request
// (every program it closed counts as registered for a restart).
// It looks at processes with the calls of Vista and later, as the system's library does.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>
#include <restartmanager.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#ifndef ERROR_FAIL_SHUTDOWN
#define ERROR_FAIL_SHUTDOWN 351L
#endif

namespace {

std::vector<std::wstring> gFiles;
std::vector<std::wstring> gClosed;  // images of the programs closed, to start again

struct HOLDER {
  DWORD Pid;
  std::wstring Image;
};

std::wstring ImageOf(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::wstring();
  WCHAR path[MAX_PATH];
  DWORD size = MAX_PATH;
  std::wstring image;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) image.assign(path, size);
  CloseHandle(process);
  return image;
}

std::vector<HOLDER> Holders() {
  std::vector<HOLDER> holders;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return holders;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    std::wstring image = ImageOf(entry.th32ProcessID);
    if (image.empty()) continue;
    for (const std::wstring& file : gFiles)
      if (lstrcmpiW(file.c_str(), image.c_str()) == 0) holders.push_back({entry.th32ProcessID, image});
  }
  CloseHandle(snapshot);
  return holders;
}

BOOL CALLBACK CloseWindow(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// WM_CLOSE to every top-level window of every thread of `pid`.
void CloseWindowsOf(DWORD pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == pid) EnumThreadWindows(entry.th32ThreadID, CloseWindow, 0);
  CloseHandle(snapshot);
}

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI RmStartSession(DWORD* session, DWORD, WCHAR* key) {
  gFiles.clear();
  gClosed.clear();
  *session = 1;
  if (key) lstrcpyW(key, L"0123456789abcdef0123456789abcdef");
  return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI RmEndSession(DWORD) {
  gFiles.clear();
  return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI RmRegisterResources(DWORD, UINT nFiles, LPCWSTR* files, UINT,
                                                       RM_UNIQUE_PROCESS*, UINT, LPCWSTR*) {
  for (UINT i = 0; i < nFiles; i++) gFiles.push_back(files[i]);
  return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI RmGetList(DWORD, UINT* needed, UINT* count,
                                             RM_PROCESS_INFO* list, DWORD* reasons) {
  std::vector<HOLDER> holders = Holders();
  *needed = (UINT)holders.size();
  if (reasons) *reasons = 0;
  if (*count < holders.size()) {
    *count = 0;
    return holders.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA;
  }
  *count = (UINT)holders.size();
  for (size_t i = 0; i < holders.size(); i++) {
    RM_PROCESS_INFO& info = list[i];
    ZeroMemory(&info, sizeof info);
    info.Process.dwProcessId = holders[i].Pid;
    const std::wstring& image = holders[i].Image;
    lstrcpynW(info.strAppName, image.c_str() + image.find_last_of(L'\\') + 1, CCH_RM_MAX_APP_NAME);
    info.ApplicationType = RmMainWindow;
    info.bRestartable = TRUE;
  }
  return ERROR_SUCCESS;
}

__declspec(dllexport) DWORD WINAPI RmShutdown(DWORD, ULONG flags, RM_WRITE_STATUS_CALLBACK) {
  DWORD result = ERROR_SUCCESS;
  for (const HOLDER& holder : Holders()) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, holder.Pid);
    if (!process) continue;
    CloseWindowsOf(holder.Pid);
    bool ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    if (!ended && (flags & RmForceShutdown)) {
      TerminateProcess(process, 1);
      ended = WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    }
    CloseHandle(process);
    if (ended)
      gClosed.push_back(holder.Image);
    else
      result = ERROR_FAIL_SHUTDOWN;
  }
  return result;
}

__declspec(dllexport) DWORD WINAPI RmRestart(DWORD, DWORD, RM_WRITE_STATUS_CALLBACK) {
  for (const std::wstring& image : gClosed) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring line = L"\"" + image + L"\"";
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
  gClosed.clear();
  return ERROR_SUCCESS;
}

}  // extern "C"
