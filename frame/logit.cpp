// The diagnostic log: records, their filter, the logging options and the log targets.
#include "frame/oxlan.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "os/osys.h"
#include "os/osysfile.h"
#include "os/syncobjects.h"

unsigned LogitLevel = 0;
bool gLogitActive = false;
bool gLogitDebugOutput = false;
void (*gLogitCrashHandler)(int level) = nullptr;

namespace {
char gLogFileName[260];
HANDLE gLogHandle = nullptr;
bool gLogHard = false;
bool gLogKeep = false;
bool gLogConsole = false;
MUTEXSEM* gLogLock = nullptr;
double gLogBaseTime = 0;

double Seconds() {
  int64_t c = 0, f = 1;
  OSYS::GetPerfCounter(&c, &f);
  return f ? (double)c / (double)f : 0.0;
}

bool StartsWithI(const char* text, const char* prefix) {
  return _strnicmp(text, prefix, strlen(prefix)) == 0;
}

// Records that the log's own lock or assertion would write from inside a record, or while
// the target changes, are dropped.
thread_local bool gInLog = false;

// The one lock of the log, made on first use and kept until the process ends: a thread may be
// inside a record whenever another closes or reopens the log.
MUTEXSEM* LogLock() {
  MUTEXSEM* lock = gLogLock;
  if (lock) return lock;
  bool outer = gInLog;
  gInLog = true;
  MUTEXSEM* fresh = new MUTEXSEM(false, nullptr);
  // Two threads writing the very first record at once must end up with one lock.
  lock = static_cast<MUTEXSEM*>(InterlockedCompareExchangePointer(
      reinterpret_cast<void* volatile*>(&gLogLock), fresh, nullptr));
  if (lock)
    delete fresh;
  else
    lock = fresh;
  gInLog = outer;
  return lock;
}

// Holds the log's lock while its target is closed or replaced, so that no record is written
// to a handle being closed.
class TARGETCHANGE {
 public:
  TARGETCHANGE() : outer(gInLog), lock(LogLock()) {
    gInLog = true;
    held = lock->Obtain(-1);
  }
  ~TARGETCHANGE() {
    if (held) lock->Release();
    gInLog = outer;
  }
  TARGETCHANGE(const TARGETCHANGE&) = delete;
  TARGETCHANGE& operator=(const TARGETCHANGE&) = delete;

 private:
  bool outer;
  MUTEXSEM* lock;
  bool held = false;
};

// The caller holds a TARGETCHANGE.
void CloseTarget() {
  if (gLogHandle) {
    // The process's standard error stays open: a later /LOGIT:STDERR must still reach it.
    if (gLogHandle != GetStdHandle(STD_ERROR_HANDLE) || gLogConsole) CloseHandle(gLogHandle);
    gLogHandle = nullptr;
  }
  if (gLogConsole) {
    FreeConsole();
    gLogConsole = false;
  }
  gLogitActive = false;
}

void CloseLog() {
  TARGETCHANGE change;
  CloseTarget();
}

// The default target: a file in the documents folder on current Windows, else beside the program.
STRING DefaultTarget() {
  if (OSYS::GetOSType() < 5) return STRING("logit.log");
  STRING name = FILENAME("<self>").GetName();
  name.Replace(".exe", "_", true);
  name.Replace(".app", "_", true);
  name.ToUpper();
  STRING docs = OSYS::GetSystemPath(18);
  return docs || "OxLan_" || name || "logit.log";
}

void OpenLog(const char* argument) {
  const char* colon = strchr(argument, ':');
  STRING target = colon && colon[1] ? STRING(colon + 1) : DefaultTarget();
  if (target == "UNIQUE") {
    unsigned ms = (unsigned)(Seconds() * 1000.0) % 1000;
    target.Format("LOGIT_%lu_%d_%X.log", (unsigned long)time(nullptr), (int)ms,
                  (unsigned)GetCurrentProcessId());
  }
  {
    TARGETCHANGE change;
    CloseTarget();
    // A name cut to the buffer would write to another file than the one asked for.
    if (target.StrLen >= (int)sizeof gLogFileName) return;
    lstrcpynA(gLogFileName, target.Safe(), sizeof gLogFileName);
    gLogHard = StartsWithI(argument, "/LOGITHARD");
    gLogKeep = StartsWithI(argument, "/LOGITKEEP");
    HANDLE h = nullptr;
    if (target == "STDERR") {
      h = GetStdHandle(STD_ERROR_HANDLE);
      if (h == INVALID_HANDLE_VALUE) h = nullptr;
    } else if (target == "CONSOLE") {
      if (AllocConsole()) {
        gLogConsole = true;
        h = GetStdHandle(STD_OUTPUT_HANDLE);
        if (h == INVALID_HANDLE_VALUE) h = nullptr;
      }
    } else {
      DWORD flags = FILE_ATTRIBUTE_NORMAL | (gLogHard ? FILE_FLAG_WRITE_THROUGH : 0);
      h = CreateFileA(gLogFileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      gLogKeep ? OPEN_ALWAYS : CREATE_ALWAYS, flags, nullptr);
      if (h == INVALID_HANDLE_VALUE) {
        h = nullptr;
      } else if (gLogKeep) {
        SetFilePointer(h, 0, nullptr, FILE_END);
      }
    }
    if (!h) return;
    gLogHandle = h;
    gLogitActive = true;
  }
  SYSTEMTIME st;
  GetLocalTime(&st);
  char date[16], clock[16];
  snprintf(date, sizeof date, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  snprintf(clock, sizeof clock, "%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
  Logit("Logging starts at %s %s\n", date, clock);
  FILENAME self = OSYS::GetModuleName();
  int64_t size = self.GetSize();
  __time64_t modified = (__time64_t)self.GetModTime();
  char when[32] = "";
  struct tm* lt = modified ? _localtime64(&modified) : nullptr;
  if (lt)
    snprintf(when, sizeof when, "%04d-%02d-%02d  %02d:%02d:%02d", lt->tm_year + 1900,
             lt->tm_mon + 1, lt->tm_mday, lt->tm_hour, lt->tm_min, lt->tm_sec);
  Logit("Running as %s (%lu bytes, %s)\n", self.Safe(), (unsigned long)(size < 0 ? 0 : size), when);
  if (gLogHard && gLogitCrashHandler) gLogitCrashHandler(2);
}
}  // namespace

int LogitV(unsigned level, bool filtered, const char* format, va_list args) {
  if (!gLogitActive && !gLogitDebugOutput) return 0;
  if (filtered) {
    if ((LogitLevel & 0xF) < (level & 0xF)) return 0;
    if ((level & ~0xFu) && !(level & ~0xFu & LogitLevel)) return 0;
  }
  if (!format) return 1;
  if (gInLog) return 0;
  gInLog = true;
  double t = Seconds();
  MUTEXSEM* lock = LogLock();
  if (gLogBaseTime == 0) gLogBaseTime = t;
  t -= gLogBaseTime;
  bool ok = lock->Obtain(-1);
  ASSERT(ok);
  if (!gLogitActive && !gLogitDebugOutput) {
    if (ok) lock->Release();
    gInLog = false;
    return 0;
  }
  char logitbuf[8192];
  int howmany = snprintf(logitbuf, sizeof logitbuf, "[%07.3lf:%04x] ", t,
                         (unsigned)(GetCurrentThreadId() & 0xFFFF));
  const int limit = 8160;
  int room = limit - howmany + 1;
  int n;
  if (strchr(format, '%')) {
    n = vsnprintf(logitbuf + howmany, room, format, args);
  } else {
    n = (int)strlen(format);
    lstrcpynA(logitbuf + howmany, format, room);
  }
  if (n < 0) n = 0;
  bool cut = n > room - 1;
  if (cut) n = room - 1;
  howmany += n;
  // A cut record still ends its line, so that the next record starts on a line of its own.
  if (cut && logitbuf[howmany - 1] != '\n') logitbuf[howmany++] = '\n';
  if (howmany > 0 && logitbuf[howmany - 1] == '\n') {
    logitbuf[howmany - 1] = '\r';
    logitbuf[howmany++] = '\n';
    logitbuf[howmany] = 0;
  }
  ASSERT(howmany < (int)sizeof(logitbuf));
  if (gLogHandle) {
    DWORD written;
    WriteFile(gLogHandle, logitbuf, (DWORD)howmany, &written, nullptr);
  }
  if (gLogitDebugOutput) OutputDebugStringA(logitbuf);
  if (ok) lock->Release();
  gInLog = false;
  return 1;
}

int Logit(const char* format, ...) {
  if (!gLogitActive && !gLogitDebugOutput) return 0;
  va_list args;
  va_start(args, format);
  int rc = LogitV(0, false, format, args);
  va_end(args);
  return rc;
}

int LogitAt(unsigned level, const char* format, ...) {
  if (!gLogitActive && !gLogitDebugOutput) return 0;
  va_list args;
  va_start(args, format);
  int rc = LogitV(level, true, format, args);
  va_end(args);
  return rc;
}

bool LogitOption(const char* argument) {
  if (!argument || !*argument) return false;
  STRING copy(argument);
  if (copy.Buffer[0] == '-') copy.Buffer[0] = '/';
  // "/LOGIT=file" is "/LOGIT:file": an equals sign behind the name separates the value as well.
  int letters = 1;
  while (isalpha((unsigned char)copy.Buffer[letters])) letters++;
  if (copy.Buffer[letters] == '=') copy.Buffer[letters] = ':';
  const char* arg = copy.Buffer;
  if (_stricmp(arg, "/LOGIT") == 0 || StartsWithI(arg, "/LOGIT:") ||
      _stricmp(arg, "/LOGITKEEP") == 0 || StartsWithI(arg, "/LOGITKEEP:") ||
      _stricmp(arg, "/LOGITHARD") == 0 || StartsWithI(arg, "/LOGITHARD:")) {
    OpenLog(arg);
    return true;
  }
  if (_stricmp(arg, "/LOGDEBUG") == 0 || _stricmp(arg, "/LOGDBG") == 0) {
    gLogitDebugOutput = true;
    return true;
  }
  if (StartsWithI(arg, "/LOG:") || StartsWithI(arg, "/D:")) {
    LogitLevel |= (unsigned)atoi(strchr(arg, ':') + 1);
    if (StartsWithI(arg, "/LOG:") && !gLogitActive) OpenLog("/LOGIT");
    Logit("LogitLevel %08x\n", LogitLevel);
    return true;
  }
  if (_stricmp(arg, "/LOGITCLOSE") == 0) {
    CloseLog();
    return true;
  }
  if (_stricmp(arg, "/NOASSERT") == 0) {
    gNoAssert = !gNoAssert;
    return true;
  }
  if (StartsWithI(arg, "/CRASHDUMP")) {
    if (gLogitCrashHandler) gLogitCrashHandler(arg[10] == ':' ? atoi(arg + 11) : 2);
    return true;
  }
  return false;
}


STRING LogitFileName() {
  if (!gLogitActive || gLogConsole || !gLogFileName[0] || _stricmp(gLogFileName, "STDERR") == 0)
    return STRING();
  return STRING(gLogFileName);
}
