// Extracts the first N entries of an archive through UNZIPPER, one entry per Extract call, as
// the copy step does, and prints the time (listing and extraction separately).
//   zip_unzipper_bench archive count destination
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "archive/unzipper.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: zip_unzipper_bench archive count destination\n");
    return 2;
  }
  int count = atoi(argv[2]);
  LARGE_INTEGER frequency, t0, t1, t2;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&t0);
  UNZIPPER unzipper(argv[1], "", "");
  QueryPerformanceCounter(&t1);
  char name[260];
  int done = 0, failed = 0;
  for (unzipper.First(name); name[0] && done < count; unzipper.Next(name)) {
    if (!unzipper.Extract(name, argv[3], nullptr)) failed++;
    if (++done % 1000 == 0 && getenv("ZIP_BENCH_STEPS")) {
      LARGE_INTEGER now;
      QueryPerformanceCounter(&now);
      printf("  %d entries after %.3f s\n", done, (double)(now.QuadPart - t1.QuadPart) / (double)frequency.QuadPart);
    }
  }
  QueryPerformanceCounter(&t2);
  double listing = (double)(t1.QuadPart - t0.QuadPart) / (double)frequency.QuadPart;
  double extraction = (double)(t2.QuadPart - t1.QuadPart) / (double)frequency.QuadPart;
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  double cpu = ((double)kernel.dwLowDateTime + (double)kernel.dwHighDateTime * 4294967296.0 +
                (double)user.dwLowDateTime + (double)user.dwHighDateTime * 4294967296.0) / 1e7;
  printf("entries %d failed %d listing %.3f s extraction %.3f s process cpu %.3f s\n", done, failed,
         listing, extraction, cpu);
  return failed || done < count ? 1 : 0;
}
