// OSYS: stateless operating-system functions of the library: Windows generation, special
// folders, user and time texts, error texts, programs and threads, and language-library texts.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/strings.h"

class STRINGARRAY;

// The value that error-text functions take to mean the calling thread's last error.
#define OSYS_LASTERROR (-4711)

// Flags of OSYS::StartProgram.
#define SP_SYNC 0x1          // wait for the process and fetch its exit code
#define SP_HIDE 0x2          // hidden window
#define SP_MINIMIZE 0x4      // minimized (ignored with SP_HIDE)
#define SP_MAXIMIZE 0x8      // maximized (ignored with SP_HIDE or SP_MINIMIZE)
#define SP_PUMPMESSAGES 0x10 // with SP_SYNC: keep the caller's windows responsive while waiting
#define SP_INHERIT 0x20      // the program inherits the caller's inheritable handles

// The exit code StartProgram reports when none could be obtained.
#define SP_NOEXITCODE (-8)

// A thread function for OSYS::CreateThread.
typedef unsigned(__stdcall* OSYS_THREADPROC)(void* argument);

class OSYS {
 public:
  // Text `id` of `module`; -1 means the language library (gResourceModule). "<STR-ERR>" if absent.
  static STRING GetStringFromResource(int id, INT_PTR module = -1);

  // 0 Windows 9x/ME, 1 NT 4, 2 Windows 2000, 3 XP, 4 Server 2003/XP x64, 5 Vista and later.
  static int GetOSType();
  // A special folder by type number, with a trailing backslash; null on failure.
  static STRING GetSystemPath(int type);
  // Null when the name cannot be read.
  static STRING GetUserName();
  // "<N/A>" when the name cannot be read.
  static STRING GetComputerName();
  static STRING GetCurrentDir();
  static bool SetCurrentDir(const STRING& path);
  static STRING GetModuleName();

  // Starts `program` (a leading "*" minimizes, "#" hides); the other parameters may be null.
  static bool StartProgram(const STRING& program, const STRING& arguments,
                           const STRING& workingDirectory, const STRING& title, int flags,
                           PROCESS_INFORMATION* processInfo, int* exitCode);
  // Opens a document or web address with its associated program.
  static bool ShellOpen(const STRING& file, HWND window);
  // A runtime-aware thread with a 32 KiB stack; null on failure.
  static HANDLE CreateThread(OSYS_THREADPROC function, void* argument);
  // True when the thread ended within `timeout` ms; its handle is then closed.
  static bool WaitThread(HANDLE thread, int timeout);
  // The path registered for `program` under "App Paths" of the local machine; null when none.
  // The 64-bit view comes first: 64-bit Windows keeps there what its 64-bit components register.
  static STRING AppPath(const char* program);
  // Run-key entry of the current user; a null command deletes it, "<self>" stores this program.
  static bool SetAutoStart(const char* valueName, const char* command);

  // The system's text for an error number (OSYS_LASTERROR: the last error), "<no error>" if none.
  static STRING FormatError(int number);
  static STRING GetDateString();
  static STRING GetTimeString();
  // The high-resolution counter and its frequency; either output may be null.
  static bool GetPerfCounter(int64_t* counter, int64_t* frequency);
  static void Sleep(int milliseconds);
  static bool CloseHandle(HANDLE handle);

  // Directory functions; names are joined as FILENAME (directory, name) does.
  // Appends the matches to `list` (may be null) in post-order: a folder after its contents.
  static int ListFiles(const STRING& directory, const STRING& pattern, STRINGARRAY* list,
                       bool recursive);
  static bool MakePath(const STRING& path);
  // Deletes the matching files, then the emptied folders; returns the folders attempted.
  static int DeleteTree(const STRING& directory, const STRING& pattern, bool recursive);
  static bool CopyTree(const STRING& from, const STRING& to, const STRING& pattern,
                       bool recursive, bool keepExisting);
  // CopyTree's walk over a listing made below `from` (post-order, as ListFiles gives it): from
  // the end, folders are made and files copied to the same relative place below `to`.
  static bool CopyListed(const STRINGARRAY& list, const STRING& from, const STRING& to,
                         bool keepExisting);
};
