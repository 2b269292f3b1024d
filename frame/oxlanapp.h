// OXLANAPP: the application frame that owns the process from entry to exit: command line,
// argument files, argument tests, interface language and the language resource library.
#pragma once

#include <windows.h>

#include "core/stringarray.h"
#include "core/strings.h"

typedef int (*APPMAIN)(int argc, char** argv, char** envp);

extern STRING gAppName;
extern STRING gAppVersion;
extern STRING gCompanyName;
extern STRING gStartDir;
extern STRING gProgramDir;
extern STRINGARRAY gArgs;
extern int gLocale;
extern DWORD gMainThreadId;
extern HINSTANCE gInstance;
extern HMODULE gResourceModule;
extern APPMAIN pfnAppMain;
// The requested crash dump level (0: no crash handler); only ever raised.
extern int gCrashLevel;

bool TestArg(const char* name);
bool TestArgValue(const char* name, int index);
STRING GetArgValue(const char* name, int index);

class OXLANAPP {
 public:
  static int Start(HINSTANCE instance, APPMAIN appMain);
  static int Run(int argc, char** argv, APPMAIN appMain);
  // Splits `text` in place into at most `count` slots; slot 0 becomes the program path.
  static int SplitCommandLine(char* text, char* self, char** slots, int count);
  // True for the logging and diagnostic switches that a commandline.ini in a start folder other
  // than the program's may add: no verb, no install or removal switch, no file to write.
  static bool IsStartFolderOption(const char* arg);
  static void AcquireArguments(int argc, char** argv, int defaultLanguage);
  static bool SetApplication(const STRING& programPath, const STRING& baseName,
                             const STRING& version, const char* displayName);
  static STRING AppRoot(const STRING& directory);
  static void Shutdown(int result);
  static void SetupHeap();
  static bool IsGerman() { return gLocale == 7; }
  static void HotKey(UINT message, WPARAM wParam, LPARAM lParam);
  static void InstallCrashHandler(int level);
  // The unhandled-exception filter: offers a dump on the desktop, compresses it, opens the report page.
  static LONG WINAPI WriteDumpToFileHandler(EXCEPTION_POINTERS* info);
  // The Ctrl+Shift+F9 report: the same offer while the program goes on running.
  static void TestCrashReport();
  // Frees the memory the crash handler keeps for itself (at normal exit).
  static void ReleaseCrashReserve();

  // First thing in the process: the default library search becomes the system folder only
  // (SetDefaultDllDirectories where the system has it, else SetDllDirectoryA("")).
  static bool RestrictLibrarySearch();
  // Where that search cannot be limited: the system libraries that the window, shell, COM and
  // security code load by name later on are loaded now by their full path in the system
  // folder, so that the later load finds them and never looks beside the program. Returns how
  // many were loaded; `names` (when given) receives the list, null-terminated.
  static int PreloadSystemLibraries(const char* const** names = nullptr);
  // The system folder + "\" + fileName; null when the folder cannot be read.
  static STRING SystemLibraryPath(const char* fileName);
  // The running program's own folder + "\" + fileName; null when its path cannot be read.
  static STRING ProgramLibraryPath(const char* fileName);
  // Loads the library at `path` (a full path) with its own folder serving its dependencies.
  static HMODULE LoadLibraryByPath(const STRING& path);
  // Maps the library at `path` for its resources only (strings, templates, icons): none of its
  // code runs and none of its imports is loaded. Its handle serves the resource functions only.
  static HMODULE LoadResourceLibrary(const STRING& path);
};
