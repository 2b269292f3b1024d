#include "archive/zipcreateahead.h"

#include <chrono>
#include <system_error>

#include "archive/ziptarget_win32.h"
#include "frame/oxlan.h"

namespace {

// Every wait looks again after this long: a wake-up lost between two threads under Wine must
// not stop the extraction (the prefetch saw it once with MinGW's thread library).
const std::chrono::milliseconds kWaitCheck(20);

}  // namespace

ZIPCREATEAHEAD::ZIPCREATEAHEAD() {
  try {
    thread_ = std::thread(&ZIPCREATEAHEAD::Run, this);
  } catch (const std::system_error&) {
    Logit("ZIPCREATEAHEAD no thread: files are made in turn\n");
  }
}

ZIPCREATEAHEAD::~ZIPCREATEAHEAD() {
  Discard();
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ZIPCREATEAHEAD::Add(const std::string& path, const std::vector<std::string>& folders) {
  if (!Running()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ITEM item;
    item.path = path;
    item.folders = folders;
    queue_.push_back(std::move(item));
  }
  changed_.notify_all();
}

void ZIPCREATEAHEAD::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    while (!stop_ && made_ >= queue_.size()) changed_.wait_for(hold, kWaitCheck);
    if (stop_) return;
    std::string path = queue_[made_].path;
    std::vector<std::string> folders = queue_[made_].folders;
    busy_ = true;
    hold.unlock();
    HANDLE handle = Make(path, folders);
    hold.lock();
    // Nothing takes the item being made off the queue (they wait for `busy_`).
    queue_[made_].handle = handle;
    made_++;
    busy_ = false;
    changed_.notify_all();
  }
}

HANDLE ZIPCREATEAHEAD::Make(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (folders_.count(folder)) continue;
    DWORD error = 0;
    // The writer makes it in turn and reports why it cannot.
    if (!ZIPWIN32TARGET::MakeFolder(folder, &error)) return INVALID_HANDLE_VALUE;
    folders_.insert(folder);
  }
  // CREATE_NEW: a file that exists is left to the writer, which keeps its own rules for it.
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

void ZIPCREATEAHEAD::WaitMade(std::unique_lock<std::mutex>& hold, size_t count) {
  while (made_ < count) changed_.wait_for(hold, kWaitCheck);
}

HANDLE ZIPCREATEAHEAD::Take(const std::string& path) {
  std::deque<ITEM> passed;
  HANDLE handle = INVALID_HANDLE_VALUE;
  {
    std::unique_lock<std::mutex> hold(lock_);
    size_t at = 0;
    while (at < queue_.size() && queue_[at].path != path) at++;
    if (at == queue_.size()) return INVALID_HANDLE_VALUE;
    WaitMade(hold, at + 1);
    handle = queue_[at].handle;
    passed.assign(queue_.begin(), queue_.begin() + (std::ptrdiff_t)at);
    queue_.erase(queue_.begin(), queue_.begin() + (std::ptrdiff_t)at + 1);
    made_ -= at + 1;
  }
  for (const ITEM& item : passed) Remove(item);
  return handle;
}

void ZIPCREATEAHEAD::Discard() {
  std::deque<ITEM> made;
  {
    std::unique_lock<std::mutex> hold(lock_);
    while (busy_) changed_.wait_for(hold, kWaitCheck);
    made.assign(queue_.begin(), queue_.begin() + (std::ptrdiff_t)made_);
    queue_.clear();
    made_ = 0;
  }
  for (const ITEM& item : made) Remove(item);
}

void ZIPCREATEAHEAD::Remove(const ITEM& item) {
  if (item.handle == INVALID_HANDLE_VALUE) return;
  CloseHandle(item.handle);
  // It was made new and empty by this object: removing it leaves the folder as it was.
  if (!DeleteFileA(item.path.c_str()))
    Logit("ZIPCREATEAHEAD cannot remove %s made ahead, error %lu\n", item.path.c_str(), GetLastError());
}
