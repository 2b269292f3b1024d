// Test programs of the library: failed assertions are recorded and counted, never asked.
#include <gtest/gtest.h>

#include <windows.h>

#include "frame/oxlan.h"

namespace {
// A crash must fail the test program: end with a non-zero code instead of whatever the
// platform's default handling leaves (seen under Wine: exit code 0 after earlier threads).
LONG WINAPI FailOnCrash(EXCEPTION_POINTERS*) {
  fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 0xC0000005);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(FailOnCrash);
  testing::InitGoogleTest(&argc, argv);
  LogitOption("/NOASSERT");
  return RUN_ALL_TESTS();
}
