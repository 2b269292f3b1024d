// Process start: command-line splitting, argument acquisition with the commandline.ini files,
// the argument tests, and the calling of the registered main function.
#include <windows.h>
#include <initializer_list>
#include <commctrl.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "frame/argsplit.h"
#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"

namespace {
bool gIsServiceProgram = false;
HMODULE gKernel32 = nullptr;

FARPROC Kernel32Function(const char* name) {
  if (!gKernel32) gKernel32 = LoadLibraryA("kernel32");
  return gKernel32 ? GetProcAddress(gKernel32, name) : nullptr;
}

bool IsSwitch(const STRING* arg) {
  return arg && arg->StrLen > 0 && (arg->Buffer[0] == '/' || arg->Buffer[0] == '-');
}

bool PrefixMatch(const char* text, const char* name) {
  size_t n = strlen(name);
  return strlen(text) >= n && _strnicmp(text, name, n) == 0;
}

bool IsDigits(const char* text) {
  if (!*text) return false;
  for (; *text; text++)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// A colon or an equals sign puts a value behind a switch's name: /DIR:x and /DIR=x are one.
bool IsValueSeparator(char c) { return c == ':' || c == '='; }

// The argument after `i` when it is a value, not a switch of its own: "/REMOVE KEY" then means
// what "/REMOVE:KEY" means.
const STRING* FollowingValue(int i) {
  const STRING* next = i + 1 < gArgs.Count() ? gArgs.GetItem(i + 1) : nullptr;
  return next && !IsSwitch(next) ? next : nullptr;
}

// The n-th argument that `matches` accepts, or -1.
template <typename F>
int FindArg(int index, F matches) {
  DYNARRAYLOCK lock(gArgs);
  int seen = 0;
  for (int i = 0; i < gArgs.Count(); i++) {
    const STRING* arg = gArgs.GetItem(i);
    if (matches(arg, i) && seen++ == index) return i;
  }
  return -1;
}
}  // namespace

bool TestArg(const char* name) {
  int i = FindArg(0, [&](const STRING* arg, int) {
    return IsSwitch(arg) && STRING::Compare(arg->Buffer + 1, name) == 0;
  });
  Logit("TestArg(\"%s\") returned %d\n", name, i >= 0);
  return i >= 0;
}

bool TestArgValue(const char* name, int index) {
  size_t n = strlen(name);
  int i = FindArg(index, [&](const STRING* arg, int at) {
    if (!IsSwitch(arg)) return false;
    const char* rest = arg->Buffer + 1;
    if (!PrefixMatch(rest, name)) return false;
    if (IsValueSeparator(rest[n])) return true;
    if (rest[n]) return false;
    // Alone, a dash switch takes the next argument whatever it is; a slash switch only a value.
    return arg->Buffer[0] == '-' || FollowingValue(at) != nullptr;
  });
  Logit("TestArgValue(\"%s\", %d) returned %d\n", name, index, i >= 0);
  return i >= 0;
}

STRING GetArgValue(const char* name, int index) {
  size_t n = strlen(name);
  STRING value;
  {
    DYNARRAYLOCK lock(gArgs);
    int i = FindArg(index, [&](const STRING* arg, int) {
      return IsSwitch(arg) && PrefixMatch(arg->Buffer + 1, name);
    });
    if (i >= 0) {
      const STRING* arg = gArgs.GetItem(i);
      const char* rest = arg->Buffer + 1 + n;
      const STRING* following = FollowingValue(i);
      if (IsValueSeparator(*rest)) {
        value = rest + 1;
      } else if (arg->Buffer[0] == '/') {
        // "/LANGGER" is GER as it always was; "/LANG" alone is empty unless a value follows.
        value = !*rest && following ? following->Buffer : rest;
      } else if (i + 1 < gArgs.Count()) {
        value = *gArgs.GetItem(i + 1);
      }
    }
  }
  Logit("GetArgValue(\"%s\", %d) returned %s\n", name, index, value.Safe());
  return value;
}

bool OXLANAPP::IsStartFolderOption(const char* arg) {
  if (!arg || (arg[0] != '/' && arg[0] != '-')) return false;
  const char* name = arg + 1;
  for (const char* plain : {"LOGIT", "LOGITKEEP", "LOGITHARD", "LOGDEBUG", "LOGDBG", "LOGITCLOSE",
                            "NOASSERT", "CRASHDUMP"})
    if (_stricmp(name, plain) == 0) return true;
  // Values that name no file: the log's special targets and numbers.
  for (const char* logit : {"LOGIT", "LOGITKEEP", "LOGITHARD"}) {
    size_t n = strlen(logit);
    if (_strnicmp(name, logit, n) != 0 || !IsValueSeparator(name[n])) continue;
    const char* value = name + n + 1;
    if (_stricmp(value, "UNIQUE") == 0 || _stricmp(value, "STDERR") == 0 ||
        _stricmp(value, "CONSOLE") == 0)
      return true;
  }
  for (const char* numeric : {"LOG", "D", "CRASHDUMP"}) {
    size_t n = strlen(numeric);
    if (_strnicmp(name, numeric, n) == 0 && IsValueSeparator(name[n]) && IsDigits(name + n + 1))
      return true;
  }
  return false;
}

int OXLANAPP::Start(HINSTANCE instance, APPMAIN appMain) {
  // Before any library, COM object or dialog is used: nothing planted beside the program, in
  // the current directory or on the PATH is loaded in place of a system library.
  RestrictLibrarySearch();
  gInstance = instance;
  gResourceModule = instance;
  STRING commandLine(GetCommandLineA(), 1252);
  STRING work(commandLine);
  work.MakeNotNull();
  char self[MAX_PATH + 1];
  char* slots[256];
  int argc = SplitCommandLine(work.Buffer, self, slots, 256);
  return Run(argc, slots, appMain);
}

int OXLANAPP::SplitCommandLine(char* text, char* self, char** slots, int count) {
  STRING me = FILENAME("<self>");
  lstrcpynA(self, me.Buffer ? me.Buffer : "", MAX_PATH + 1);
  // Split as every other Windows program splits its command line, so that the quoting of a
  // deployment tool or a script means here what it means there.
  int argc = ARGSPLIT::Split(text, true, slots, count - 2);
  if (argc == 0) argc = 1;  // slot 0 always holds the program
  slots[0] = self;
  slots[argc] = nullptr;
  return argc;
}

void OXLANAPP::SetupHeap() {
  typedef BOOL(WINAPI * HEAPSETINFO)(HANDLE, int, PVOID, SIZE_T);
  typedef BOOL(WINAPI * ISDEBUGGERPRESENT)();
  auto heapSet = reinterpret_cast<HEAPSETINFO>(reinterpret_cast<void*>(Kernel32Function("HeapSetInformation")));
  auto debugged = reinterpret_cast<ISDEBUGGERPRESENT>(reinterpret_cast<void*>(Kernel32Function("IsDebuggerPresent")));
  bool lfh = false;
  if (heapSet && !(debugged && debugged())) {
    ULONG value = 2;
    lfh = heapSet(GetProcessHeap(), 0, &value, sizeof value) != FALSE;
  } else if (heapSet) {
    LogitAt(14, "Not using LowFragmentation Heap in debugger\n");
  }
  // The small-block threshold belongs to old runtimes; the one linked here has none.
  (void)lfh;
}

int OXLANAPP::Run(int argc, char** argv, APPMAIN appMain) {
  SetupHeap();
  gLogitCrashHandler = InstallCrashHandler;
  InstallCrashHandler(0);
  INITCOMMONCONTROLSEX icc = {sizeof icc, 0x7FF};
  InitCommonControlsEx(&icc);
  _putenv("TZ=");
  _tzset();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);  // the log's clock starts with its first record
  Logit("OXLANAPP instance=%08x gMainThreadId= %08x\n", (unsigned)(UINT_PTR)gInstance,
        (unsigned)GetCurrentThreadId());
  AcquireArguments(argc, argv, (int)(GetThreadLocale() & 0x3FF));

  int count = gArgs.Count();
  char** vector = static_cast<char**>(calloc(count + 1, sizeof(char*)));
  for (int i = 0; vector && i < count; i++) vector[i] = gArgs.GetItem(i)->Buffer;
  pfnAppMain = appMain;
  ASSERT(pfnAppMain);
  int result = 0;
  if (pfnAppMain && vector) result = pfnAppMain(count, vector, _environ);
  free(vector);

  Shutdown(result);
  if (gKernel32) FreeLibrary(gKernel32);
  gKernel32 = nullptr;
  if (gResourceModule && gResourceModule != gInstance) FreeLibrary(gResourceModule);
  gResourceModule = gInstance;
  ReleaseCrashReserve();
  return result;
}

void OXLANAPP::AcquireArguments(int argc, char** argv, int defaultLanguage) {
  gMainThreadId = GetCurrentThreadId();
  gStartDir = OSYS::GetCurrentDir();
  FILENAME program(argc > 0 && argv[0] ? argv[0] : "<self>");
  gProgramDir = AppRoot(program.GetPath());
  OSYS::SetCurrentDir(gProgramDir);
  FILENAME file = program.GetName();
  gIsServiceProgram = file == "service.exe";
  int dot = file.Pos(".");
  gAppName = dot >= 0 ? file.Left(dot) : STRING(file);

  const char* common = "commandline.ini";
  STRING specific;
  STRING tail = program.Right(4);
  if (tail == ".exe" || tail == ".app") specific = file.Left(file.StrLen - 4) || "_" || common;

  // The files in the program's folder belong to the distribution; those in another start
  // folder (a script's working folder, a download folder) may only add logging switches.
  struct CANDIDATE {
    FILENAME name;
    bool startFolder;
  };
  std::vector<CANDIDATE> candidates;
  candidates.push_back({FILENAME(gProgramDir, common), false});
  if (specific.HasText()) candidates.push_back({FILENAME(gProgramDir, specific), false});
  if (gProgramDir != gStartDir) {
    candidates.push_back({FILENAME(gStartDir, common), true});
    if (specific.HasText()) candidates.push_back({FILENAME(gStartDir, specific), true});
  }

  gArgs.DeleteAll();
  for (int i = 0; i < argc; i++) {
    LogitOption(argv[i]);
    gArgs.Add(STRING(argv[i]));
  }
  for (const CANDIDATE& candidate : candidates) {
    const FILENAME& name = candidate.name;
    if (!name.Exists()) continue;
    STRINGARRAY lines(64);
    lines.Load(name, false);
    for (int i = 0; i < lines.Count(); i++) {
      STRING line(*lines.GetItem(i));
      line.Trim('B', " \t\r");
      // A line of blanks carries no argument, like an empty one.
      if (line.IsEmpty()) continue;
      // A line is split as the command line is, so quoting means the same in both places.
      std::vector<char> text(line.Buffer, line.Buffer + line.StrLen + 1);
      std::vector<char*> slots(text.size() + 1);
      int count = ARGSPLIT::Split(text.data(), false, slots.data(), (int)text.size());
      for (int a = 0; a < count; a++) {
        const char* arg = slots[a];
        if (candidate.startFolder && !IsStartFolderOption(arg)) {
          Logit("OXLANAPP refused '%s' from %s: only logging and diagnostic switches are taken from "
                "a start folder that is not the program's\n",
                arg, name.Safe());
          continue;
        }
        if (!gIsServiceProgram) LogitOption(arg);
        gArgs.Add(STRING(arg));
      }
    }
    Logit("OXLANAPP processing of %s done\n", name.Safe());
  }

  Logit("OXLANAPP arguments acquired\n");
  for (int i = 0; i < gArgs.Count(); i++)
    Logit("OXLANAPP program argument %d= '%s'\n", i, gArgs.GetItem(i)->Safe());

  if (TestArgValue("STARTUPDELAY", 0)) {
    Logit("OXLANAPP sleeping for startupdelay\n");
    int seconds = GetArgValue("STARTUPDELAY", 0).ToInt();
    if (seconds > 0) Sleep((DWORD)seconds * 1000);
  }

  STRING lang = GetArgValue("LANG", 0);
  if (lang == "GER")
    gLocale = 7;
  else if (lang == "ENGL")
    gLocale = 9;
  else if (lang == "FRENCH")
    gLocale = 12;
  else if (lang == "HUNGARIAN")
    gLocale = 14;
  else
    gLocale = defaultLanguage;
  Logit("OXLANAPP gLocale= %d\n", gLocale);
}

STRING OXLANAPP::AppRoot(const STRING& directory) {
  STRING dir(directory);
  if (FILENAME(dir || "\\..\\main.cpp").Exists() || FILENAME(dir || "\\..\\approot.cpp").Exists()) {
    static const char* const kBuildFolders[] = {"\\Debug", "\\Debug2", "\\Release", "\\Release2"};
    for (const char* folder : kBuildFolders) {
      if (dir.Right((STRING_SIZE_T)strlen(folder)) == folder) {
        dir.Truncate(dir.StrLen - (STRING_SIZE_T)strlen(folder));
        break;
      }
    }
  }
  return dir;
}

void OXLANAPP::Shutdown(int result) {
  Logit("\n");
  Logit("Welcome back %s, you have safely returned to OXLANAPP with exit code %d\n", gAppName.Safe(),
        result);
  Logit("Taxi to your hangar and have a pleasant stay.\n");
  Logit("Over and out.\n");
  LogitOption("/LOGITCLOSE");
  STRING::ShutdownPool();
}
