// ZIPPREFETCH: decodes the entries that follow the one being written into memory, on a thread
// and through a reader of its own, so that decoding overlaps the file system's work.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/ziparchive.h"
#include "archive/zipsource.h"

// One entry decoded ahead: where its data was found (or why not) and what decoding gave.
struct ZIPDECODED {
  size_t index = 0;
  int located = 0;          // the result of locating its data
  std::string locateError;  // why that failed
  int result = 0;           // the decoder's result
  bool overflow = false;    // the data went on past the stated size
  uint64_t count = 0;
  uint32_t crc = 0;
  std::vector<uint8_t> data;  // what the decoder gave, as it would have been written
};

class ZIPPREFETCH {
 public:
  // Entries larger than this are left to the caller: they would only fill memory.
  static const uint32_t kMaxEntry = 4u << 20;
  // Whether the prefetch decodes this entry at all (plain stored or deflated files).
  static bool Suits(const ZIPENTRY& entry);

  // Starts decoding from entry `first` on, reading through `source` (the thread's own).
  ZIPPREFETCH(const ZIPARCHIVE& archive, std::unique_ptr<ZIPSOURCE> source, size_t first);
  // Stops the thread and waits for it.
  ~ZIPPREFETCH();
  ZIPPREFETCH(const ZIPPREFETCH&) = delete;
  ZIPPREFETCH& operator=(const ZIPPREFETCH&) = delete;

  // Entry `index` decoded, waiting while it is being decoded; the entries decoded before it
  // are dropped. Null when it is not ahead: then `passed` tells whether the prefetch is
  // already beyond it (an entry it leaves out, or asked for twice) or not yet there.
  std::unique_ptr<ZIPDECODED> Take(size_t index, bool* passed);
  // A used entry back: its memory serves the next one.
  void Recycle(std::unique_ptr<ZIPDECODED> used);

 private:
  void Run();
  void Decode(ZIPDECODED& slot);
  // Under the lock: whether a full queue has run down far enough to decode again.
  bool RunDown() const;
  // Under the lock: keeps a used entry for the next one, or lets it go.
  void Keep(std::unique_ptr<ZIPDECODED> used);

  const ZIPARCHIVE& archive_;
  std::unique_ptr<ZIPSOURCE> source_;
  std::unique_ptr<uint8_t[]> inputBuffer_, outputBuffer_;
  std::mutex lock_;
  std::condition_variable changed_;
  // Under the lock:
  std::deque<std::unique_ptr<ZIPDECODED>> ready_;
  std::vector<std::unique_ptr<ZIPDECODED>> spare_;
  size_t next_;  // the entry being decoded, or the next to look at
  size_t readyBytes_ = 0;
  bool callerWaits_ = false;   // Take sleeps until an entry is decoded or passed over
  bool decoderWaits_ = false;  // the thread sleeps until the queue has run down
  bool stop_ = false;
  std::thread thread_;
};
