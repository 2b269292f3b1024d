// The import slot of GetTickCount64 that the static thread library calls through. Linked as an
// object into every 32-bit program, it stands in for kernel32's import: the function is looked
// up at run time, and on Windows XP the 32-bit count is widened instead.
#include "frame/tickcount64.h"

#include <windows.h>

uint64_t WidenTickCount(uint64_t last, uint32_t now) {
  uint64_t high = last & 0xFFFFFFFF00000000ull;
  if (now < (uint32_t)last) high += 0x100000000ull;
  return high | now;
}

#if defined(__i386__)
namespace {

typedef ULONGLONG(WINAPI* TICKCOUNT64PROC)();

ULONGLONG WINAPI TickCount64() {
  static const TICKCOUNT64PROC system = reinterpret_cast<TICKCOUNT64PROC>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
  if (system) return system();
  // The last value handed out, updated without a lock (cmpxchg8b), so readings never go back.
  static volatile long long last = 0;
  for (;;) {
    long long seen = last;
    long long next = (long long)WidenTickCount((uint64_t)seen, GetTickCount());
    if (__sync_bool_compare_and_swap(&last, seen, next)) return (ULONGLONG)next;
  }
}

}  // namespace

extern "C" {
extern TICKCOUNT64PROC gImportGetTickCount64 __asm__("__imp__GetTickCount64@0");
TICKCOUNT64PROC gImportGetTickCount64 = TickCount64;
}
#endif
