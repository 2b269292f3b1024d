// The synchronisation objects (mutex recursion and naming, manual-reset events, critical
// sections, the priority scope) and DLLINTERFACE.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "frame/oxlan.h"
#include "os/dllinterface.h"
#include "os/syncobjects.h"
#include "tests/support/testfiles.h"

namespace {

// Whether another thread gets the mutex at once (it gives it back if it does).
bool OtherThreadObtains(MUTEXSEM& mutex) {
  bool got = false;
  std::thread t([&] {
    got = mutex.Obtain(0);
    if (got) mutex.Release();
  });
  t.join();
  return got;
}

TEST(Mutex, ObtainedTwiceMustBeReleasedTwice) {
  MUTEXSEM mutex(false, nullptr);
  EXPECT_TRUE(OtherThreadObtains(mutex));
  ASSERT_TRUE(mutex.Obtain(-1));
  ASSERT_TRUE(mutex.Obtain(0));
  EXPECT_FALSE(OtherThreadObtains(mutex));
  mutex.Release();
  EXPECT_FALSE(OtherThreadObtains(mutex));
  mutex.Release();
  EXPECT_TRUE(OtherThreadObtains(mutex));
}

TEST(Mutex, InitiallyOwnedAndNamed) {
  MUTEXSEM owned(true, nullptr);
  EXPECT_FALSE(OtherThreadObtains(owned));
  owned.Release();
  EXPECT_TRUE(OtherThreadObtains(owned));

  // Two objects of one name are one mutex.
  MUTEXSEM first(false, "OxLanTestMutex");
  MUTEXSEM second(false, "OxLanTestMutex");
  ASSERT_TRUE(first.Obtain(-1));
  EXPECT_FALSE(OtherThreadObtains(second));
  first.Release();
  EXPECT_TRUE(OtherThreadObtains(second));
}

TEST(Mutex, ReleaseWithoutOwnershipAsserts) {
  MUTEXSEM mutex(false, nullptr);
  int failures = gAssertFailures;
  mutex.Release();
  EXPECT_EQ(gAssertFailures, failures + 1);
  EXPECT_STREQ(gLastAssertion, "ok");
}

TEST(Mutex, AbandonedCountsAsNotAcquiredAndIsNotKept) {
  MUTEXSEM mutex(false, nullptr);
  bool got = false;
  std::thread([&] { got = mutex.Obtain(-1); }).join();  // ends without releasing
  ASSERT_TRUE(got);
  EXPECT_FALSE(mutex.Obtain(1000));
  // The abandoned wait left no ownership behind with this thread.
  EXPECT_TRUE(OtherThreadObtains(mutex));
}

TEST(Event, ManualResetSemantics) {
  EVENTSEM event(false);
  DWORD start = GetTickCount();
  EXPECT_FALSE(event.Wait(0));
  EXPECT_LT(GetTickCount() - start, 50u);
  start = GetTickCount();
  EXPECT_FALSE(event.Wait(100));
  EXPECT_GE(GetTickCount() - start, 90u);

  int passed = 0;
  std::thread waiters[3];
  for (auto& w : waiters)
    w = std::thread([&] {
      if (event.Wait(5000)) InterlockedIncrement(reinterpret_cast<volatile LONG*>(&passed));
    });
  Sleep(50);
  event.Set();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(passed, 3) << "every waiter passes";
  EXPECT_TRUE(event.Wait(0)) << "stays signalled";
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));

  EVENTSEM signalled(true);
  EXPECT_TRUE(signalled.Wait(0));
}

TEST(CriticalSection, RecursiveAndExclusive) {
  CRITSECT cs;
  cs.Enter();
  cs.Enter();
  bool otherEntered = false;
  std::thread t([&] {
    cs.Enter();
    otherEntered = true;
    cs.Leave();
  });
  Sleep(50);
  EXPECT_FALSE(otherEntered);
  cs.Leave();
  Sleep(50);
  EXPECT_FALSE(otherEntered) << "still held once";
  cs.Leave();
  t.join();
  EXPECT_TRUE(otherEntered);

  volatile long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 200000; i++) {
      cs.Enter();
      long v = counter;
      counter = v + 1;
      cs.Leave();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 400000);
}

TEST(ThreadPriority, RaisedForTheScopeOnly) {
  HANDLE self = GetCurrentThread();
  ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
  {
    RAISETHREADPRIORITY raise(THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_TRUE(raise.RaiseOk);
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_ABOVE_NORMAL);
  }
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
  {
    // An explicit previous priority (-1 means "ask") is what the end of the scope restores.
    RAISETHREADPRIORITY raise(THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_LOWEST);
    EXPECT_TRUE(raise.RaiseOk);
  }
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_LOWEST);
  ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
  {
    // A raise that failed leaves the priority alone at the end, too.
    RAISETHREADPRIORITY raise(12345, THREAD_PRIORITY_LOWEST);
    EXPECT_FALSE(raise.RaiseOk);
  }
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
}

TEST(DllInterface, LoadLookUpUnload) {
  LogitOption("/LOGIT:dllinterface.log");
  {
    DLLINTERFACE kernel("kernel32");
    EXPECT_TRUE(kernel.IsLoaded());
    EXPECT_STREQ(kernel.DllName, "kernel32");
    EXPECT_EQ(kernel.GetFunction("NoSuchFunctionHere"), nullptr);
    auto tick = kernel.GetFunctionAs<DWORD(WINAPI*)()>("GetTickCount");
    ASSERT_NE(tick, nullptr);
    EXPECT_NE(tick(), 0u);
    EXPECT_EQ(kernel.GetFunction(), nullptr) << "no entry point was asked for";

    EXPECT_TRUE(kernel.Load("kernel32", "GetCurrentProcessId"));
    EXPECT_STREQ(kernel.ProcName, "GetCurrentProcessId");
    auto pid = DllFunctionCast<DWORD(WINAPI*)()>(kernel.GetFunction());
    ASSERT_NE(pid, nullptr);
    EXPECT_EQ(pid(), GetCurrentProcessId());

    // A missing entry point fails the load, though the library itself is loaded.
    EXPECT_FALSE(kernel.Load("kernel32", "NoSuchFunctionHere"));
    EXPECT_TRUE(kernel.IsLoaded());
    EXPECT_EQ(kernel.GetFunction(), nullptr);

    kernel.Unload();
    EXPECT_FALSE(kernel.IsLoaded());
    EXPECT_STREQ(kernel.ProcName, "");
    EXPECT_STREQ(kernel.DllName, "kernel32") << "the last path is kept";

    EXPECT_FALSE(kernel.Load("no_such_library_here.dll", nullptr));
    EXPECT_FALSE(kernel.IsLoaded());
    EXPECT_FALSE(kernel.Load(nullptr, nullptr));
  }
  LogitOption("/LOGITCLOSE");
  std::string log = ReadFile("dllinterface.log");
  EXPECT_NE(log.find("DLLINTERFACE::GetFunction NoSuchFunctionHere from kernel32\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("DLLINTERFACE::GetFunction NoSuchFunctionHere for "), std::string::npos);
  EXPECT_NE(log.find("DLLINTERFACE::~DLLINTERFACE\r\n"), std::string::npos);
}

}  // namespace
