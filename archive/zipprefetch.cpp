#include "archive/zipprefetch.h"

#include <chrono>
#include <new>
#include <system_error>

#include "archive/zipmethods.h"
#include "archive/zipresult.h"
#include "archive/zipstreams.h"

namespace {

// Decoded entries waiting at most: enough to keep decoding ahead of the writing, no more.
const size_t kMaxReady = 16;
const size_t kMaxReadyBytes = 16u << 20;
// A full queue wakes the decoding again only when it has run down to this: one wake-up (a
// round trip to the Wine server) for a dozen entries, not one for each.
const size_t kRefill = 4;
const size_t kMaxSpareBytes = 1u << 20;
// Every wait looks again after this long: with MinGW's thread library in a 32-bit program under
// Wine both sides were once seen asleep with the wake-up sent; a lost one must not stop anything.
const std::chrono::milliseconds kWaitCheck(20);

// The decoder's output kept in memory, in the room reserved for the stated size.
class VECTORSINK : public ZIPSINK {
 public:
  explicit VECTORSINK(std::vector<uint8_t>* out) : out_(out) {}
  bool Write(const void* data, size_t length) override {
    if (out_->capacity() - out_->size() < length) return false;  // never past the reserved room
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_->insert(out_->end(), p, p + length);
    return true;
  }

 private:
  std::vector<uint8_t>* out_;
};

}  // namespace

bool ZIPPREFETCH::Suits(const ZIPENTRY& e) {
  return !e.volumeLabel && !e.IsDirectory() && (e.versionNeeded & 0xFF) <= 20 && !(e.flags & 1) &&
         (e.method == 0 || e.method == 8) && !e.zip64 && e.uncompressedSize <= kMaxEntry;
}

ZIPPREFETCH::ZIPPREFETCH(const ZIPARCHIVE& archive, std::unique_ptr<ZIPSOURCE> source, size_t first)
    : archive_(archive), source_(std::move(source)),
      inputBuffer_(new (std::nothrow) uint8_t[ZIPINPUT::kBlockSize]),
      outputBuffer_(new (std::nothrow) uint8_t[ZIPOUTPUT::kBufferSize]), next_(first) {
  // Without its buffers or its thread it is passed everything: the caller decodes alone.
  if (!source_ || !inputBuffer_ || !outputBuffer_) {
    next_ = archive_.Count();
    return;
  }
  try {
    thread_ = std::thread(&ZIPPREFETCH::Run, this);
  } catch (const std::system_error&) {
    next_ = archive_.Count();
  }
}

ZIPPREFETCH::~ZIPPREFETCH() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ZIPPREFETCH::Run() {
  for (;;) {
    std::unique_ptr<ZIPDECODED> slot;
    size_t index;
    {
      std::unique_lock<std::mutex> hold(lock_);
      if (ready_.size() >= kMaxReady || readyBytes_ >= kMaxReadyBytes) {
        while (!stop_ && !RunDown()) {
          decoderWaits_ = true;
          changed_.wait_for(hold, kWaitCheck);
          decoderWaits_ = false;
        }
      }
      index = next_;
      if (stop_ || index >= archive_.Count() || !Suits(archive_.Entry(index))) {
        next_ = stop_ ? archive_.Count() : index + 1;
        // The caller may wait for exactly this entry.
        if (callerWaits_) changed_.notify_all();
        if (next_ >= archive_.Count()) return;
        continue;
      }
      if (!spare_.empty()) {
        slot = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!slot) slot.reset(new (std::nothrow) ZIPDECODED);
    bool decoded = false;
    if (slot) {
      slot->index = index;
      try {
        Decode(*slot);
        decoded = true;
      } catch (const std::bad_alloc&) {
        // Left to the caller, which decodes it as it streams.
      }
    }
    std::lock_guard<std::mutex> hold(lock_);
    if (decoded) {
      readyBytes_ += slot->data.size();
      ready_.push_back(std::move(slot));
    }
    next_ = index + 1;
    if (callerWaits_) changed_.notify_all();
  }
}

void ZIPPREFETCH::Decode(ZIPDECODED& slot) {
  const ZIPENTRY& e = archive_.Entry(slot.index);
  slot.data.clear();
  slot.locateError.clear();
  slot.result = ZIP_OK;
  slot.overflow = false;
  slot.count = 0;
  slot.crc = 0;
  uint64_t offset = 0;
  slot.located = archive_.LocateData(*source_, slot.index, &offset, &slot.locateError);
  if (slot.located != ZIP_OK) return;
  slot.data.reserve(e.uncompressedSize);
  VECTORSINK sink(&slot.data);
  ZIPINPUT input(*source_, offset, e.compressedSize, inputBuffer_.get());
  ZIPOUTPUT output(&sink, e.uncompressedSize, outputBuffer_.get());
  slot.result = ZipDecode(e.method, e.flags, input, output);
  output.Finish();
  slot.overflow = output.Overflow();
  slot.count = output.Count();
  slot.crc = output.Crc();
}

std::unique_ptr<ZIPDECODED> ZIPPREFETCH::Take(size_t index, bool* passed) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    // Entries before the one asked for were skipped by the caller.
    while (!ready_.empty() && ready_.front()->index < index) {
      readyBytes_ -= ready_.front()->data.size();
      Keep(std::move(ready_.front()));
      ready_.pop_front();
    }
    std::unique_ptr<ZIPDECODED> got;
    bool wait = false;
    if (!ready_.empty() && ready_.front()->index == index) {
      got = std::move(ready_.front());
      ready_.pop_front();
      readyBytes_ -= got->data.size();
    } else if (!ready_.empty() || index < next_) {
      *passed = true;
    } else if (index > next_ + kMaxReady) {
      *passed = false;
    } else {
      wait = true;  // being decoded, or close behind: worth the wait
    }
    // Whatever was taken or dropped may be what the decoding waits for.
    if (decoderWaits_ && RunDown()) changed_.notify_all();
    if (!wait) return got;
    callerWaits_ = true;
    changed_.wait_for(hold, kWaitCheck);
    callerWaits_ = false;
  }
}

bool ZIPPREFETCH::RunDown() const { return ready_.size() <= kRefill && readyBytes_ <= kMaxReadyBytes / 4; }

void ZIPPREFETCH::Recycle(std::unique_ptr<ZIPDECODED> used) {
  std::lock_guard<std::mutex> hold(lock_);
  Keep(std::move(used));
}

void ZIPPREFETCH::Keep(std::unique_ptr<ZIPDECODED> used) {
  // A few buffers of ordinary size; a large one is given back to the heap.
  if (spare_.size() < kMaxReady && used->data.capacity() <= kMaxSpareBytes) spare_.push_back(std::move(used));
}
