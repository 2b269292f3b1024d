// Shared steps of the archive tests: open an archive held in memory, extract or list it into
// a memory target, and make test content.
#pragma once

#include <memory>
#include <string>

#include "archive/ziparchive.h"
#include "archive/zipextract.h"
#include "archive/zipreader.h"
#include "archive/zipsource.h"
#include "archive/ziptarget_memory.h"

// An archive opened from bytes the object keeps.
struct MEMARCHIVE {
  std::string bytes;
  ZIPMEMORYSOURCE source;
  ZIPARCHIVE archive;
  int openResult;
  explicit MEMARCHIVE(std::string b)
      : bytes(std::move(b)), source(bytes.data(), bytes.size()), openResult(archive.Open(&source)) {}
};

// Extracts the entries matching `pattern` into "out" of `target`; the reader's result.
inline int ExtractTo(MEMARCHIVE& a, const char* pattern, ZIPMEMORYTARGET& target) {
  ZIPEXTRACTOR x(a.archive, target);
  int rc = x.SetDestination("out");
  return rc != 0 ? rc : x.ExtractMatching(pattern);
}

// A named piece of test content, for tables of round trips.
struct TESTCONTENT {
  const char* name;
  std::string data;
};

// Text with repetition and variety, so every method has something to find.
inline std::string SampleText(size_t size, unsigned seed = 1) {
  static const char* const words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ",
                                      "zeta ", "eta ", "theta\r\n", "iota ", "kappa "};
  std::string s;
  unsigned x = seed;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    unsigned r = (x >> 16) & 0x7FFF;
    if (r % 7 == 0) s += (char)(r & 0xFF);
    else s += words[r % 10];
  }
  s.resize(size);
  return s;
}

inline std::string RandomBytes(size_t size, unsigned seed = 7) {
  std::string s(size, '\0');
  unsigned x = seed;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = (char)(x >> 24);
  }
  return s;
}

// Content of every entry of fixtures/legacy.zip: text, noise (enough to fill the shrink
// table), long runs and runs of the reduce escape byte.
inline std::string LegacyFixtureContent() {
  return SampleText(40000, 11) + RandomBytes(6000, 12) + std::string(5000, 'A') +
         std::string(700, (char)144) + SampleText(3000, 13);
}
