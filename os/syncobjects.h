// Thin wrappers over the platform's synchronisation objects: event, mutex, critical section,
// and a scope object that raises the current thread's priority for its lifetime.
#pragma once

#include <windows.h>

class EVENTSEM {
 public:
  explicit EVENTSEM(bool initialState = false);
  ~EVENTSEM();
  EVENTSEM(const EVENTSEM&) = delete;
  EVENTSEM& operator=(const EVENTSEM&) = delete;
  void Set();
  void Reset();
  bool Wait(int milliseconds);
  HANDLE Handle() const { return hev; }

 private:
  HANDLE hev;
};

class MUTEXSEM {
 public:
  MUTEXSEM(bool initiallyOwned = false, const char* name = nullptr);
  ~MUTEXSEM();
  MUTEXSEM(const MUTEXSEM&) = delete;
  MUTEXSEM& operator=(const MUTEXSEM&) = delete;
  // -1 waits without time-out; recursive for the owning thread.
  bool Obtain(int milliseconds = -1);
  void Release();
  HANDLE Handle() const { return hmux; }

 private:
  HANDLE hmux;
  DWORD threadId;
};

// ARRAYLOCK: the lock of one DYNARRAY. It means what the array's unnamed mutex means (recursive
// for the owning thread, never seen by another process) and writes that mutex's level-11
// records, but an uncontended acquisition stays in the process: under Wine every wait on a
// kernel mutex is a round trip to the Wine server, and arrays are locked once per operation.
class ARRAYLOCK {
 public:
  ARRAYLOCK();
  ~ARRAYLOCK();
  ARRAYLOCK(const ARRAYLOCK&) = delete;
  ARRAYLOCK& operator=(const ARRAYLOCK&) = delete;
  // Waits without time-out; recursive for the owning thread.
  void Obtain();
  void Release();

 private:
  CRITICAL_SECTION section;
};

class CRITSECT {
 public:
  CRITSECT();
  ~CRITSECT();
  CRITSECT(const CRITSECT&) = delete;
  CRITSECT& operator=(const CRITSECT&) = delete;
  void Enter();
  void Leave();

 private:
  CRITICAL_SECTION* pCritSect;
};

class RAISETHREADPRIORITY {
 public:
  explicit RAISETHREADPRIORITY(int priority, int previousPriority = -1);
  ~RAISETHREADPRIORITY();
  RAISETHREADPRIORITY(const RAISETHREADPRIORITY&) = delete;
  RAISETHREADPRIORITY& operator=(const RAISETHREADPRIORITY&) = delete;
  bool SetPriority(int priority);
  bool RaiseOk;

 private:
  HANDLE thread;
  int previous;
};
