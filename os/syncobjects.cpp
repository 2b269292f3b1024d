#include "os/syncobjects.h"

#include <cstdlib>

#include "frame/oxlan.h"

EVENTSEM::EVENTSEM(bool initialState) {
  hev = CreateEventA(nullptr, TRUE, initialState ? TRUE : FALSE, nullptr);
  LogitAt(7, "EVENTSEM::EVENTSEM created %08x\n", (unsigned)(UINT_PTR)hev);
  ASSERT(this->hev);
}

EVENTSEM::~EVENTSEM() {
  BOOL ok = hev ? CloseHandle(hev) : FALSE;
  LogitAt(12, "EVENTSEM::~EVENTSEM deleted %08x, ok= %d\n", (unsigned)(UINT_PTR)hev, ok);
  ASSERT(ok);
}

void EVENTSEM::Set() {
  LogitAt(12, "EVENTSEM::Set %08x\n", (unsigned)(UINT_PTR)hev);
  BOOL ok = hev ? SetEvent(hev) : FALSE;
  ASSERT_INFO(ok, "handle= %08x", (unsigned)(UINT_PTR)hev);
}

void EVENTSEM::Reset() {
  LogitAt(12, "EVENTSEM::Reset %08x\n", (unsigned)(UINT_PTR)hev);
  BOOL ok = hev ? ResetEvent(hev) : FALSE;
  ASSERT_INFO(ok, "handle= %08x", (unsigned)(UINT_PTR)hev);
}

bool EVENTSEM::Wait(int milliseconds) {
  DWORD rc = hev ? WaitForSingleObject(hev, milliseconds < 0 ? INFINITE : (DWORD)milliseconds)
                 : WAIT_FAILED;
  LogitAt(12, "EVENTSEM::Wait %08x rc=%d\n", (unsigned)(UINT_PTR)hev, (int)rc);
  ASSERT(rc!=WAIT_FAILED);
  return rc == WAIT_OBJECT_0;
}

MUTEXSEM::MUTEXSEM(bool initiallyOwned, const char* name) : threadId(0) {
  hmux = CreateMutexA(nullptr, initiallyOwned ? TRUE : FALSE, name);
  LogitAt(11, "MUTEXSEM::MUTEXSEM created %08x, name= %s\n", (unsigned)(UINT_PTR)hmux,
          name ? name : "<NULL>");
  ASSERT(this->hmux);
}

MUTEXSEM::~MUTEXSEM() {
  LogitAt(11, "MUTEXSEM::MUTEXSEM delete %08x\n", (unsigned)(UINT_PTR)hmux);
  BOOL ok = hmux ? CloseHandle(hmux) : FALSE;
  ASSERT(ok);
}

bool MUTEXSEM::Obtain(int milliseconds) {
  DWORD rc = hmux ? WaitForSingleObject(hmux, milliseconds < 0 ? INFINITE : (DWORD)milliseconds)
                  : WAIT_FAILED;
  LogitAt(11, "MUTEXSEM::Obtain %08x rc= %d\n", (unsigned)(UINT_PTR)hmux, (int)rc);
  ASSERT(rc!=WAIT_FAILED);
  // An abandoned mutex is owned after the wait; give it back so that "not acquired" holds
  // and the lock does not stay with this thread for good.
  if (rc == WAIT_ABANDONED) ReleaseMutex(hmux);
  return rc == WAIT_OBJECT_0;
}

void MUTEXSEM::Release() {
  BOOL ok = hmux ? ReleaseMutex(hmux) : FALSE;
  LogitAt(11, "MUTEXSEM::Release %08x rc= %d\n", (unsigned)(UINT_PTR)hmux, ok);
  ASSERT_INFO(ok, "handle= %08x", (unsigned)(UINT_PTR)hmux);
}

// The records name the lock as the mutex it stands for; its address takes the handle's place.
ARRAYLOCK::ARRAYLOCK() {
  InitializeCriticalSection(&section);
  LogitAt(11, "MUTEXSEM::MUTEXSEM created %08x, name= %s\n", (unsigned)(UINT_PTR)this, "<NULL>");
}

ARRAYLOCK::~ARRAYLOCK() {
  LogitAt(11, "MUTEXSEM::MUTEXSEM delete %08x\n", (unsigned)(UINT_PTR)this);
  DeleteCriticalSection(&section);
}

void ARRAYLOCK::Obtain() {
  EnterCriticalSection(&section);
  LogitAt(11, "MUTEXSEM::Obtain %08x rc= %d\n", (unsigned)(UINT_PTR)this, (int)WAIT_OBJECT_0);
}

void ARRAYLOCK::Release() {
  LeaveCriticalSection(&section);
  LogitAt(11, "MUTEXSEM::Release %08x rc= %d\n", (unsigned)(UINT_PTR)this, 1);
}

CRITSECT::CRITSECT() {
  pCritSect = static_cast<CRITICAL_SECTION*>(malloc(sizeof(CRITICAL_SECTION)));
  ASSERT(this->pCritSect);
  if (pCritSect) InitializeCriticalSection(pCritSect);
}

CRITSECT::~CRITSECT() {
  if (pCritSect) {
    DeleteCriticalSection(pCritSect);
    free(pCritSect);
  }
}

void CRITSECT::Enter() {
  if (pCritSect) EnterCriticalSection(pCritSect);
}

void CRITSECT::Leave() {
  if (pCritSect) LeaveCriticalSection(pCritSect);
}

RAISETHREADPRIORITY::RAISETHREADPRIORITY(int priority, int previousPriority)
    : RaiseOk(false), thread(GetCurrentThread()), previous(previousPriority) {
  LogitAt(1, "RAISETHREADPRIORITY::RAISETHREADPRIORITY prio= %d\n", priority);
  if (previous == -1) previous = GetThreadPriority(thread);
  RaiseOk = SetPriority(priority);
  Logit("RAISETHREADPRIORITY::RAISETHREADPRIORITY done, ok= %d, origclass= %d\n", RaiseOk,
        previous);
}

RAISETHREADPRIORITY::~RAISETHREADPRIORITY() {
  LogitAt(1, "RAISETHREADPRIORITY::~RAISETHREADPRIORITY (RaiseOk=%d)\n", RaiseOk);
  int rc = 0;
  if (RaiseOk) rc = SetThreadPriority(thread, previous) ? 1 : 0;
  LogitAt(1, "RAISETHREADPRIORITY::~RAISETHREADPRIORITY done (rc= %d)\n", rc);
}

bool RAISETHREADPRIORITY::SetPriority(int priority) {
  LogitAt(1, "RAISETHREADPRIORITY::SetPriority called, prio= %d\n", priority);
  return SetThreadPriority(thread, priority) != FALSE;
}
