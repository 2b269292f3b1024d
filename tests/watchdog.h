// WATCHDOG: ends the test program with exit code 3 when a run hangs, for tests that run a modal
// wizard in-process (a failed pilot script leaves the wizard waiting for a user).
#pragma once

#include <windows.h>

#include <cstdio>

class WATCHDOG {
 public:
  explicit WATCHDOG(DWORD ms) : Ms(ms), Stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    Thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~WATCHDOG() {
    SetEvent(Stop);
    WaitForSingleObject(Thread, INFINITE);
    CloseHandle(Thread);
    CloseHandle(Stop);
  }
  WATCHDOG(const WATCHDOG&) = delete;
  WATCHDOG& operator=(const WATCHDOG&) = delete;

 private:
  static DWORD WINAPI Run(LPVOID self) {
    WATCHDOG* w = static_cast<WATCHDOG*>(self);
    if (WaitForSingleObject(w->Stop, w->Ms) == WAIT_TIMEOUT) {
      char program[MAX_PATH] = "";
      GetModuleFileNameA(nullptr, program, sizeof program);
      fprintf(stderr, "%s: the wizard hung; ending the test program\n", program);
      fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
  }
  DWORD Ms;
  HANDLE Stop, Thread;
};
