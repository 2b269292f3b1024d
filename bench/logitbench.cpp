// Times a Logit call with the log off against a call of an empty function, in the same run,
// and prints both and their ratio. Usage: logitbench [calls per round]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "frame/oxlan.h"
#include "os/osys.h"

namespace {
// Kept out of line and out of inter-procedural analysis, so that the call itself is measured.
__attribute__((noinline, noipa)) int Empty(const char*, ...) { return 0; }

double Now() {
  int64_t c = 0, f = 1;
  OSYS::GetPerfCounter(&c, &f);
  return (double)c / (double)f;
}

template <typename F>
double BestNanosecondsPerCall(F call, int calls, int rounds) {
  double best = 1e30;
  for (int r = 0; r < rounds; r++) {
    double start = Now();
    for (int i = 0; i < calls; i++) call(i);
    double ns = (Now() - start) * 1e9 / calls;
    if (ns < best) best = ns;
  }
  return best;
}
}  // namespace

int main(int argc, char** argv) {
  int calls = argc > 1 ? atoi(argv[1]) : 20000000;
  if (calls <= 0) calls = 20000000;
  const int rounds = 5;
  if (gLogitActive || gLogitDebugOutput) {
    fprintf(stderr, "the log must be off\n");
    return 2;
  }
  volatile int sink = 0;
  double logit = BestNanosecondsPerCall([&](int i) { sink += Logit("BENCH::main %d\n", i); },
                                        calls, rounds);
  double empty = BestNanosecondsPerCall([&](int i) { sink += Empty("BENCH::main %d\n", i); },
                                        calls, rounds);
  printf("calls per round: %d, best of %d rounds\n", calls, rounds);
  printf("Logit with the log off: %.3f ns per call\n", logit);
  printf("empty function:         %.3f ns per call\n", empty);
  printf("ratio Logit / empty:    %.2f\n", empty > 0 ? logit / empty : 0.0);
  return sink == 0 ? 0 : 1;
}
