#include "net/ringbuffers.h"

#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "os/osysfile.h"

namespace {
const unsigned kTrace = 0x103;
const int kWaitStepMs = 100;
// About two seconds of waiting before a development machine is told that nobody reads.
const int kQuietWaits = 20;
}  // namespace

RINGBUFFER::RINGBUFFER(int size) : head(0), tail(0), capacity(size > 0 ? size : 0), data(nullptr) {
  Logit("RINGBUFFER::RINGBUFFER this= %08x\n", (unsigned)(UINT_PTR)this);
  if (capacity > 0) data = static_cast<unsigned char*>(malloc((size_t)capacity));
  ASSERT_TEXT(data, "this->Data");
  if (!data) capacity = 0;
  Logit("RINGBUFFER::RINGBUFFER done initsize=%d\n", capacity);
}

RINGBUFFER::~RINGBUFFER() {
  Logit("RINGBUFFER::~RINGBUFFER\n");
  lock.Obtain(-1);
  free(data);
  data = nullptr;
  capacity = 0;
  head = tail = 0;
  lock.Release();
  Logit("RINGBUFFER::~RINGBUFFER done\n");
}

bool RINGBUFFER::Write(const void* source, int length) {
  LogitAt(kTrace, "RINGBUFFER::Write %d\n", length);
  const unsigned char* src = static_cast<const unsigned char*>(source);
  bool ok = data != nullptr && length >= 0 && (length == 0 || src);
  // A block larger than the whole buffer could never fit: it goes in capacity-sized pieces.
  while (ok && length > 0) {
    int piece = length < capacity ? length : capacity;
    int waits = 0;
    for (;;) {
      lock.Obtain(-1);
      if (!data) {
        ok = false;
        break;
      }
      if (tail + capacity - head >= piece) break;
      LogitAt(kTrace, "RINGBUFFER::Write Buffer full -- waiting ...\n");
      lock.Release();
      if (++waits > kQuietWaits)
        ASSERT_TEXT(!FILENAME("main.cpp").Exists(), "!FILENAME(\"main.cpp\").Exists()",
                    "Ringbuffer Write waits more than 2 Sec");
      Sleep(kWaitStepMs);
    }
    if (ok) {
      int pos = head % capacity;
      int first = capacity - pos < piece ? capacity - pos : piece;
      memcpy(data + pos, src, (size_t)first);
      if (piece > first) memcpy(data, src + first, (size_t)(piece - first));
      head += piece;
      src += piece;
      length -= piece;
      dataWaiting.Set();
    }
    lock.Release();
  }
  LogitAt(kTrace, "RINGBUFFER::~Write %d (%d, %d)\n", ok, tail, head);
  return ok;
}

bool RINGBUFFER::Read(void* destination, int* length, int timeout, const char* terminators) {
  lock.Obtain(-1);
  int avail = head - tail;
  lock.Release();
  LogitAt(kTrace, "RINGBUFFER::Read %d (avail=%d)\n", length ? *length : -1, avail);
  if (!length) return false;
  if (avail == 0 && timeout > 0) {
    dataWaiting.Wait(timeout);
    lock.Obtain(-1);
    avail = head - tail;
    lock.Release();
  }
  if (avail == 0 || *length <= 0 || !destination) {
    *length = 0;
    LogitAt(kTrace, "RINGBUFFER::~Read %d\n", 0);
    return false;
  }
  unsigned char* dst = static_cast<unsigned char*>(destination);
  lock.Obtain(-1);
  avail = head - tail;
  int count = *length < avail ? *length : avail;
  if (terminators) {
    // A zero byte ends the terminator text, so it counts as a terminator as well.
    for (int i = 0; i < count; i++) {
      if (strchr(terminators, data[(tail + i) % capacity])) {
        count = i + 1;
        break;
      }
    }
  }
  if (count > 0) {
    int pos = tail % capacity;
    int first = capacity - pos < count ? capacity - pos : count;
    memcpy(dst, data + pos, (size_t)first);
    if (count > first) memcpy(dst + first, data, (size_t)(count - first));
  }
  tail += count;
  if (head == tail) {
    head = tail = 0;
    dataWaiting.Reset();
  } else if (tail >= capacity) {
    // Keeps the totals small on a buffer that is never emptied; the positions stay the same.
    head -= capacity;
    tail -= capacity;
  }
  lock.Release();
  *length = count;
  LogitAt(kTrace, "RINGBUFFER::~Read %d\n", count);
  return count > 0;
}

int RINGBUFFER::Count() {
  lock.Obtain(-1);
  int n = head - tail;
  lock.Release();
  return n;
}

int RINGBUFFER::Clear() {
  lock.Obtain(-1);
  int n = head - tail;
  head = tail = 0;
  dataWaiting.Reset();
  lock.Release();
  LogitAt(kTrace, "RINGBUFFER::Clear dropped %d\n", n);
  return n;
}

int RINGBUFFER::ReadPosition() {
  lock.Obtain(-1);
  int pos = capacity > 0 ? tail % capacity : 0;
  lock.Release();
  return pos;
}
