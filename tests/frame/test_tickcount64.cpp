// The GetTickCount64 that the 32-bit programs supply for Windows XP: the widening of the 32-bit
// count across its wrap, and the import slot that the thread library calls through.
#include <gtest/gtest.h>

#include <windows.h>

#include "frame/tickcount64.h"

namespace {

TEST(TickCount64, WideningCarriesOneWrapIntoTheHighHalf) {
  struct {
    uint64_t last;
    uint32_t now;
    uint64_t expect;
  } cases[] = {
      {0, 0, 0},
      {0, 1000, 1000},
      {0xFFFFFFF0ull, 0xFFFFFFFFu, 0xFFFFFFFFull},
      {0xFFFFFFF0ull, 0x10u, 0x100000010ull},             // the wrap
      {0x100000010ull, 0x20u, 0x100000020ull},            // after it
      {0x2FFFFFFFFull, 0u, 0x300000000ull},
      {0x123456789ull, 0x23456789u, 0x123456789ull},      // the same reading again
  };
  for (const auto& c : cases)
    EXPECT_EQ(WidenTickCount(c.last, c.now), c.expect) << std::hex << c.last << " " << c.now;
}

#if defined(__i386__)
extern "C" ULONGLONG(WINAPI* gImportGetTickCount64)() __asm__("__imp__GetTickCount64@0");

// Where the system has GetTickCount64 (Wine does), the slot leads to it: its low half follows
// GetTickCount, and it never goes back.
TEST(TickCount64, TheImportSlotGivesTheSystemsCount) {
  ULONGLONG first = gImportGetTickCount64();
  DWORD low = GetTickCount();
  ULONGLONG second = gImportGetTickCount64();
  EXPECT_GE(second, first);
  EXPECT_LE((DWORD)(low - (DWORD)first), 1000u);
  EXPECT_LE((DWORD)((DWORD)second - low), 1000u);
}
#endif

}  // namespace
