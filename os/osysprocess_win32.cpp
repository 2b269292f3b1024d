// OSYS programs and threads: starting programs (optionally waiting with a live message queue),
// opening documents through the shell, worker threads, the per-user autostart entry and the
// App Paths entries of programs.
#include <windows.h>
#include <process.h>
#include <shellapi.h>

#include <cstring>
#include <initializer_list>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/registry.h"
#include "toolkit/windows_win32.h"

namespace {
// Copies `text` into a fixed buffer; false (and nothing copied) when it does not fit.
bool CopyFits(char* buffer, size_t size, const char* text) {
  size_t n = strlen(text);
  if (n >= size) return false;
  memcpy(buffer, text, n + 1);
  return true;
}
}  // namespace

bool OSYS::StartProgram(const STRING& program, const STRING& arguments,
                        const STRING& workingDirectory, const STRING& title, int flags,
                        PROCESS_INFORMATION* processInfo, int* exitCode) {
  if (exitCode) *exitCode = SP_NOEXITCODE;
  if (processInfo) ZeroMemory(processInfo, sizeof *processInfo);
  int show = SW_SHOWNORMAL;
  if (flags & SP_HIDE)
    show = SW_HIDE;
  else if (flags & SP_MINIMIZE)
    show = SW_SHOWMINIMIZED;
  else if (flags & SP_MAXIMIZE)
    show = SW_SHOWMAXIMIZED;
  const char* prog = program.Buffer ? program.Buffer : "";
  if (*prog == '*') {
    show = SW_SHOWMINIMIZED;
    prog++;
  } else if (*prog == '#') {
    show = SW_HIDE;
    prog++;
  }
  Logit("OSYS::StartProgram %s %s (sync= %d)\n", prog, arguments.Safe(), flags & SP_SYNC);

  // The program's path is always quoted: unquoted, "C:\Program Files\x.exe" could start
  // "C:\Program.exe".
  STRING line;
  if (arguments.HasText())
    line.Format(*prog == '"' ? "%s %s" : "\"%s\" %s", prog, arguments.Buffer);
  else
    line.Format(*prog == '"' ? "%s" : "\"%s\"", prog);
  char commandLine[1024];
  char directory[1024];
  char consoleTitle[256];
  // Cutting a command line or folder would start something else than asked: refuse instead.
  if (!CopyFits(commandLine, sizeof commandLine, line.Safe()) ||
      (workingDirectory.HasText() &&
       !CopyFits(directory, sizeof directory, workingDirectory.Buffer))) {
    Logit("OSYS::StartProgram command line or working directory too long\n");
    Logit("StartProgram done ok= %d\n", 0);
    return false;
  }
  STARTUPINFOA si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  if (title.HasText()) {
    lstrcpynA(consoleTitle, title.Buffer, sizeof consoleTitle);
    si.lpTitle = consoleTitle;
  }
  if (show != SW_SHOWNORMAL) {
    si.dwFlags |= STARTF_USESHOWWINDOW;
    si.wShowWindow = (WORD)show;
  }
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);
  BOOL inherit = (flags & SP_INHERIT) ? TRUE : FALSE;
  BOOL rc = CreateProcessA(nullptr, commandLine, nullptr, nullptr, inherit, 0, nullptr,
                           workingDirectory.HasText() ? directory : nullptr, &si, &pi);
  Logit("OSYS::StartProgram rc= %d\n", rc);
  if (!rc) {
    Logit("OSYS::StartProgram getlasterrorstring returned %s\n",
          FormatError(OSYS_LASTERROR).Safe());
    Logit("StartProgram done ok= %d\n", 0);
    return false;
  }
  if (flags & SP_SYNC) {
    if (flags & SP_PUMPMESSAGES) {
      while (WaitForSingleObject(pi.hProcess, 10) == WAIT_TIMEOUT) WINDOW::WinProcessMessages(42);
    } else {
      WaitForSingleObject(pi.hProcess, INFINITE);
    }
    if (exitCode) {
      DWORD code = 0;
      if (GetExitCodeProcess(pi.hProcess, &code))
        *exitCode = (int)code;
      else
        Logit("OSYS::StartProgram GetExitCodeProcess returned %d/%s\n", 0,
              FormatError(OSYS_LASTERROR).Safe());
    }
  }
  if (processInfo) {
    *processInfo = pi;
  } else {
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  Logit("StartProgram done ok= %d\n", 1);
  return true;
}

bool OSYS::ShellOpen(const STRING& file, HWND window) {
  STRING dir = GetCurrentDir();
  HINSTANCE rc = ShellExecuteA(window, "open", file.Safe(), nullptr, dir.Buffer, SW_SHOWNORMAL);
  bool ok = (INT_PTR)rc > 32;
  Logit("OSYS::ShellOpen %s returned %d\n", file.Safe(), (int)(INT_PTR)rc);
  return ok;
}

HANDLE OSYS::CreateThread(OSYS_THREADPROC function, void* argument) {
  unsigned tid = 0;
  HANDLE h = (HANDLE)_beginthreadex(nullptr, 0x8000, function, argument, 0, &tid);
  Logit("OSYS::CreateThread returned hthread= %08x, tid= %04x\n", (unsigned)(UINT_PTR)h, tid);
  return h;
}

bool OSYS::WaitThread(HANDLE hthread, int timeout) {
  ASSERT(hthread!=NULL);
  if (!hthread) return false;
  if (timeout != 0)
    Logit("OSYS::WaitThread hthread=%08x, timeout= %d\n", (unsigned)(UINT_PTR)hthread, timeout);
  DWORD rc = WaitForSingleObject(hthread, timeout < 0 ? INFINITE : (DWORD)timeout);
  if (rc == WAIT_OBJECT_0) {
    ::CloseHandle(hthread);
    return true;
  }
  if (timeout != 0)
    Logit("OSYS::WaitThread hthread=%08x timeout= %d failed %s\n", (unsigned)(UINT_PTR)hthread,
          timeout, FormatError(OSYS_LASTERROR).Safe());
  return false;
}

STRING OSYS::AppPath(const char* program) {
  static const char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
  // A 32-bit process sees only the redirected copy of this key; a 64-bit component of 64-bit
  // Windows registers in the other view, an older 32-bit one in this process's own.
  for (int mode : {REGMODE_READ64, REGMODE_READ}) {
    REGISTRY key(HKEY_LOCAL_MACHINE, kAppPaths, program, mode);
    STRING path;
    if (key.IsOpen() && key.ReadText(nullptr, path) && path.HasText()) return path;
  }
  return STRING();
}

bool OSYS::SetAutoStart(const char* valueName, const char* command) {
  HKEY key;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    Logit("OSYS::SetAutoStart cannot open the Run key: %s\n", FormatError(rc).Safe());
    return false;
  }
  if (!command) {
    rc = RegDeleteValueA(key, valueName);
    Logit("OSYS::SetAutoStart delete %s rc= %d\n", valueName ? valueName : "<NULL>", (int)rc);
  } else {
    STRING self = GetModuleName();
    STRING value;
    if (command == reinterpret_cast<const char*>(1) || STRING::Compare(command, "<ownfile>") == 0 ||
        STRING::Compare(command, "<self>") == 0 || (self.Buffer && self == command))
      value.Format("\"%s\"", self.Safe());
    else
      value = command;
    rc = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.Buffer),
                        (DWORD)value.StrLen + 1);
    Logit("OSYS::SetAutoStart %s= %s rc= %d\n", valueName ? valueName : "<NULL>", value.Safe(),
          (int)rc);
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}
