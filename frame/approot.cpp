// Process start: command-line splitting, argument acquisition with the commandline.ini files,
// the argument tests, and the calling of the registered main function.
#include <windows.h>
#include <commctrl.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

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

// The n-th argument that `matches` accepts, or -1.
template <typename F>
int FindArg(int index, F matches) {
  DYNARRAYLOCK lock(gArgs);
  int seen = 0;
  for (int i = 0; i < gArgs.Count(); i++) {
    const STRING* arg = gArgs.GetItem(i);
    if (matches(arg) && seen++ == index) return i;
  }
  return -1;
}
}  // namespace

bool TestArg(const char* name) {
  int i = FindArg(0, [&](const STRING* arg) {
    return IsSwitch(arg) && STRING::Compare(arg->Buffer + 1, name) == 0;
  });
  Logit("TestArg(\"%s\") returned %d\n", name, i >= 0);
  return i >= 0;
}

bool TestArgValue(const char* name, int index) {
  size_t n = strlen(name);
  int i = FindArg(index, [&](const STRING* arg) {
    if (!IsSwitch(arg)) return false;
    const char* rest = arg->Buffer + 1;
    if (arg->Buffer[0] == '-') return STRING::Compare(rest, name) == 0;
    return PrefixMatch(rest, name) && rest[n] == ':';
  });
  Logit("TestArgValue(\"%s\", %d) returned %d\n", name, index, i >= 0);
  return i >= 0;
}

STRING GetArgValue(const char* name, int index) {
  size_t n = strlen(name);
  STRING value;
  {
    DYNARRAYLOCK lock(gArgs);
    int i = FindArg(index, [&](const STRING* arg) {
      return IsSwitch(arg) && PrefixMatch(arg->Buffer + 1, name);
    });
    if (i >= 0) {
      const STRING* arg = gArgs.GetItem(i);
      if (arg->Buffer[0] == '/') {
        const char* rest = arg->Buffer + 1 + n;
        if (*rest == ':') rest++;
        value = rest;
      } else if (i + 1 < gArgs.Count()) {
        value = *gArgs.GetItem(i + 1);
      }
    }
  }
  Logit("GetArgValue(\"%s\", %d) returned %s\n", name, index, value.Safe());
  return value;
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
  int argc = 0;
  char* p = text;
  while (*p == ' ') p++;
  size_t len = strlen(p);
  while (len > 0 && p[len - 1] == ' ') p[--len] = 0;
  while (argc < count - 2 && *p) {
    char* start = p;
    char* end;
    if (*p == '"') {
      start = p + 1;
      end = strchr(start, '"');
    } else {
      end = strchr(p, ' ');
    }
    if (!end) {
      p = start;  // an unterminated quoted argument loses its opening quote
      break;
    }
    slots[argc++] = start;
    *end++ = 0;
    while (*end == ' ') *end++ = 0;
    p = end;
  }
  if (*p) slots[argc++] = p;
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

  STRINGARRAY candidates(4);
  candidates.Add(FILENAME(gProgramDir, common));
  if (specific.HasText()) candidates.Add(FILENAME(gProgramDir, specific));
  if (gProgramDir != gStartDir) {
    candidates.Add(FILENAME(gStartDir, common));
    if (specific.HasText()) candidates.Add(FILENAME(gStartDir, specific));
  }

  gArgs.DeleteAll();
  for (int i = 0; i < argc; i++) {
    LogitOption(argv[i]);
    gArgs.Add(STRING(argv[i]));
  }
  for (int c = 0; c < candidates.Count(); c++) {
    FILENAME name(*candidates.GetItem(c));
    if (!name.Exists()) continue;
    STRINGARRAY lines(64);
    lines.Load(name, false);
    for (int i = 0; i < lines.Count(); i++) {
      STRING line(*lines.GetItem(i));
      line.Trim('B', " \t\r");
      // A line of blanks carries no argument, like an empty one.
      if (line.IsEmpty()) continue;
      if (!gIsServiceProgram) LogitOption(line.Buffer);
      gArgs.Add(line);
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
