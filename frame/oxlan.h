// The diagnostic log and the assertion facility that every part of the library reports through.
// Logging is off until an option switches it on; assertions log, append to assert.log and may ask.
#pragma once

#include "core/strings.h"

// Verbosity (low four bits) and category mask (bits above) that filter LogitAt records.
extern unsigned LogitLevel;
// The two flags that decide whether any record is produced; read inline by callers in loops.
extern bool gLogitActive;
extern bool gLogitDebugOutput;

int Logit(const char* format, ...) OXLAN_PRINTF(1, 2);
int LogitAt(unsigned level, const char* format, ...) OXLAN_PRINTF(2, 3);
int LogitV(unsigned level, bool filtered, const char* format, va_list args);
// Applies one program argument when it is a logging option; false for any other argument.
bool LogitOption(const char* argument);
// The file the log is written to, as the option named it; null when no file log is open.
STRING LogitFileName();
// What /LOGITHARD and /CRASHDUMP call to install the crash handler (its level); the application
// frame sets it, so that a program that only logs does not carry the window toolkit with it.
extern void (*gLogitCrashHandler)(int level);

// Returns 1 when the program may continue; a "stop" answer does not return.
int Assert(int condition, const char* expression, const char* file, int line,
           const char* information, int nonInteractive);

// While set (toggled by each /NOASSERT), failed assertions are recorded but never ask the user.
extern bool gNoAssert;
// Set by the crash handler once its filter is installed (a positive level was requested outside
// a debugger): a stopped assertion then leaves through it.
extern bool gCrashFilterInstalled;
// Failed assertions of this process and the expression of the latest one, for diagnostics.
extern int gAssertFailures;
extern char gLastAssertion[256];

// Formats the information text of an assertion; lives until the end of the full expression.
class ASSERTINFO {
 public:
  ASSERTINFO() { buf[0] = 0; }
  ASSERTINFO(const char* format, ...) OXLAN_PRINTF(2, 3);
  // Null when there is no information, which the report shows as "<null>".
  const char* Text() const { return buf[0] ? buf : nullptr; }

 private:
  char buf[512];
};

#define ASSERT(c) ((c) ? 1 : Assert(0, #c, __FILE__, __LINE__, nullptr, 0))
#define ASSERT_INFO(c, ...) \
  ((c) ? 1 : Assert(0, #c, __FILE__, __LINE__, ASSERTINFO(__VA_ARGS__).Text(), 0))
// The expression text is given where the shown condition differs from the tested code.
#define ASSERT_TEXT(c, text, ...) \
  ((c) ? 1 : Assert(0, text, __FILE__, __LINE__, ASSERTINFO(__VA_ARGS__).Text(), 0))
// For failures expected in normal operation: recorded, never asked.
#define ASSERT_QUIET(c, ...) \
  ((c) ? 1 : Assert(0, #c, __FILE__, __LINE__, ASSERTINFO(__VA_ARGS__).Text(), 1))
