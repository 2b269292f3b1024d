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
  for (unzipper.First(name); name[0] && done < count; unzipper.Next(name), done++)
    if (!unzipper.Extract(name, argv[3], nullptr)) failed++;
  QueryPerformanceCounter(&t2);
  double listing = (double)(t1.QuadPart - t0.QuadPart) / (double)frequency.QuadPart;
  double extraction = (double)(t2.QuadPart - t1.QuadPart) / (double)frequency.QuadPart;
  printf("entries %d failed %d listing %.3f s extraction %.3f s\n", done, failed, listing, extraction);
  return failed || done < count ? 1 : 0;
}
