// ZIPCREATEAHEAD: makes the files an extraction will write next, as new empty files, on a thread
// of its own; the writer takes each one's open handle in turn, and what it never takes is removed.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

class ZIPCREATEAHEAD {
 public:
  // Starts the thread; without one `Running` is false and nothing is ever made.
  ZIPCREATEAHEAD();
  // Removes the files made and not taken, then stops the thread.
  ~ZIPCREATEAHEAD();
  ZIPCREATEAHEAD(const ZIPCREATEAHEAD&) = delete;
  ZIPCREATEAHEAD& operator=(const ZIPCREATEAHEAD&) = delete;

  bool Running() const { return thread_.joinable(); }
  // Queues `path`, to be made after the files queued before it and after its `folders`.
  void Add(const std::string& path, const std::vector<std::string>& folders);
  // The open handle of the file made for `path` (the caller closes it), waiting while it is
  // being made; INVALID_HANDLE_VALUE when it was not queued or could not be made as a new file.
  // The files queued before it are removed.
  HANDLE Take(const std::string& path);
  // Removes every file made and not taken, and forgets the rest of the queue.
  void Discard();

 private:
  struct ITEM {
    std::string path;
    std::vector<std::string> folders;
    HANDLE handle = INVALID_HANDLE_VALUE;
  };
  void Run();
  HANDLE Make(const std::string& path, const std::vector<std::string>& folders);
  // Under the lock: waits until the thread has made the first `count` files of the queue.
  void WaitMade(std::unique_lock<std::mutex>& hold, size_t count);
  static void Remove(const ITEM& item);

  std::mutex lock_;
  std::condition_variable changed_;
  // Under the lock: the files in the order queued; the first `made_` of them are made (or
  // failed), and the thread is making the one after them while `busy_`.
  std::deque<ITEM> queue_;
  size_t made_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  // The thread's own: folders made or found, so each is asked for once.
  std::unordered_set<std::string> folders_;
  std::thread thread_;
};
