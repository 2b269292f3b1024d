#include "os/restartmanager.h"

#include <restartmanager.h>

#include <string>

#include "frame/oxlan.h"
#include "os/osys.h"

namespace {

typedef DWORD(WINAPI* RMSTARTSESSION)(DWORD*, DWORD, WCHAR*);
typedef DWORD(WINAPI* RMENDSESSION)(DWORD);
typedef DWORD(WINAPI* RMREGISTERRESOURCES)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT,
                                           LPCWSTR*);
typedef DWORD(WINAPI* RMGETLIST)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
typedef DWORD(WINAPI* RMSHUTDOWN)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);
typedef DWORD(WINAPI* RMRESTART)(DWORD, DWORD, RM_WRITE_STATUS_CALLBACK);

// The session interface takes UTF-16 names; the program's texts are in the ANSI code page.
std::wstring Wide(const STRING& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.Safe(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide((size_t)n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.Safe(), -1, &wide[0], n);
  wide.resize((size_t)n - 1);
  return wide;
}

STRING Narrow(const WCHAR* text) {
  char buffer[512];
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  return STRING(n > 0 ? buffer : "");
}

// The result of one call, logged as the system gave it.
bool Checked(const char* call, DWORD rc) {
  if (rc != ERROR_SUCCESS)
    Logit("RESTARTMANAGER::%s failed: %lu %s\n", call, rc, OSYS::FormatError((int)rc).Safe());
  return rc == ERROR_SUCCESS;
}

}  // namespace

STRING RESTARTMANAGER::SystemLibrary() {
  char folder[MAX_PATH];
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) {
    Logit("RESTARTMANAGER::SystemLibrary no system folder (error %lu)\n", GetLastError());
    return STRING("");
  }
  return STRING(folder) || "\\rstrtmgr.dll";
}

RESTARTMANAGER::RESTARTMANAGER(const STRING& libraryPath) {
  if (!library_.LoadByPath(libraryPath)) {
    Logit("RESTARTMANAGER %s not loaded (error %lu): no Restart Manager\n", libraryPath.Safe(),
          GetLastError());
    return;
  }
  RMSTARTSESSION start = library_.GetFunctionAs<RMSTARTSESSION>("RmStartSession");
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {0};
  DWORD session = kNoSession;
  if (!start) return;
  if (Checked("RmStartSession", start(&session, 0, key))) session_ = session;
  Logit("RESTARTMANAGER session %lu started with %s\n", session_, libraryPath.Safe());
}

RESTARTMANAGER::~RESTARTMANAGER() {
  if (!Available()) return;
  RMENDSESSION end = library_.GetFunctionAs<RMENDSESSION>("RmEndSession");
  if (end) Checked("RmEndSession", end(session_));
}

bool RESTARTMANAGER::Register(const std::vector<STRING>& paths) {
  RMREGISTERRESOURCES registerResources =
      library_.GetFunctionAs<RMREGISTERRESOURCES>("RmRegisterResources");
  if (!Available() || !registerResources) return false;
  std::vector<std::wstring> wide;
  for (const STRING& path : paths) wide.push_back(Wide(path));
  std::vector<LPCWSTR> names;
  for (const std::wstring& name : wide) names.push_back(name.c_str());
  bool ok = Checked("RmRegisterResources",
                    registerResources(session_, (UINT)names.size(), names.data(), 0, nullptr, 0, nullptr));
  Logit("RESTARTMANAGER::Register %d files: %d\n", (int)names.size(), ok);
  return ok;
}

bool RESTARTMANAGER::List(std::vector<RMPROGRAM>* programs) {
  programs->clear();
  RMGETLIST getList = library_.GetFunctionAs<RMGETLIST>("RmGetList");
  if (!Available() || !getList) return false;
  std::vector<RM_PROCESS_INFO> found;
  DWORD reasons = 0;
  UINT needed = 0, count = 0;
  DWORD rc;
  // The list may grow between the two calls; then it is asked for again.
  for (int round = 0; round < 4; round++) {
    count = (UINT)found.size();
    rc = getList(session_, &needed, &count, found.empty() ? nullptr : found.data(), &reasons);
    if (rc != ERROR_MORE_DATA) break;
    found.resize(needed + 2);
  }
  if (!Checked("RmGetList", rc)) return false;
  for (UINT i = 0; i < count && i < found.size(); i++) {
    RMPROGRAM program;
    program.ProcessId = found[i].Process.dwProcessId;
    program.Name = Narrow(found[i].strAppName);
    program.Restartable = found[i].bRestartable != FALSE;
    Logit("RESTARTMANAGER::List process %lu %s%s\n", program.ProcessId, program.Name.Safe(),
          program.Restartable ? " (restartable)" : "");
    programs->push_back(program);
  }
  Logit("RESTARTMANAGER::List %d programs, reasons %lu\n", (int)programs->size(), reasons);
  return true;
}

bool RESTARTMANAGER::Shutdown(bool force) {
  RMSHUTDOWN shutdown = library_.GetFunctionAs<RMSHUTDOWN>("RmShutdown");
  if (!Available() || !shutdown) return false;
  bool ok = Checked("RmShutdown", shutdown(session_, force ? RmForceShutdown : 0, nullptr));
  Logit("RESTARTMANAGER::Shutdown force= %d: %d\n", force, ok);
  return ok;
}

bool RESTARTMANAGER::Restart() {
  RMRESTART restart = library_.GetFunctionAs<RMRESTART>("RmRestart");
  if (!Available() || !restart) return false;
  bool ok = Checked("RmRestart", restart(session_, 0, nullptr));
  Logit("RESTARTMANAGER::Restart %d\n", ok);
  return ok;
}
