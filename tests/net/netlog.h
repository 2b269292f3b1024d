// Helpers of the net tests: capturing the diagnostic log in a file, and a monotonic clock.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "frame/oxlan.h"

namespace nettest {

inline double NowMs() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Logs to `file` at `level` for its lifetime; Text() closes the log and returns what it got.
class LOGCAPTURE {
 public:
  LOGCAPTURE(const char* file, unsigned level) : name(file), savedLevel(LogitLevel) {
    std::string option = std::string("/LOGIT:") + file;
    LogitOption(option.c_str());
    LogitLevel = level;
  }
  ~LOGCAPTURE() { Close(); }
  std::string Text() {
    Close();
    std::string out;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
  }

 private:
  void Close() {
    if (closed) return;
    LogitOption("/LOGITCLOSE");
    LogitLevel = savedLevel;
    closed = true;
  }
  std::string name;
  unsigned savedLevel;
  bool closed = false;
};

}  // namespace nettest
