#include "archive/zipstreams.h"

#include <cstring>
#include <new>

#include "archive/zipcrc.h"

namespace {
const size_t kInputBlock = ZIPINPUT::kBlockSize;
}

ZIPINPUT::ZIPINPUT(ZIPSOURCE& source, uint64_t offset, uint64_t length, uint8_t* buffer)
    : source_(source), offset_(offset), length_(length),
      buffer_(buffer ? buffer : new (std::nothrow) uint8_t[kInputBlock]), owned_(!buffer), next_(nullptr),
      end_(nullptr) {
  if (!buffer_) failed_ = true;
}

ZIPINPUT::~ZIPINPUT() {
  if (owned_) delete[] buffer_;
}

size_t ZIPINPUT::Next(const uint8_t** data) {
  if (next_ != end_) {
    *data = next_;
    size_t n = (size_t)(end_ - next_);
    next_ = end_;
    return n;
  }
  if (failed_ || consumed_ >= length_) return 0;
  uint64_t left = length_ - consumed_;
  size_t want = left < kInputBlock ? (size_t)left : kInputBlock;
  size_t got = source_.ReadAt(offset_ + consumed_, buffer_, want);
  if (got < want) failed_ = true;
  consumed_ += got;
  *data = buffer_;
  next_ = end_ = buffer_ + got;
  return got;
}

bool ZIPINPUT::Read(void* data, size_t length) {
  uint8_t* out = static_cast<uint8_t*>(data);
  while (length) {
    if (next_ == end_) {
      const uint8_t* block;
      size_t n = Next(&block);
      if (!n) return false;
      next_ = block;  // Next handed the whole block out; take it back for partial use
    }
    size_t n = (size_t)(end_ - next_);
    if (n > length) n = length;
    memcpy(out, next_, n);
    next_ += n;
    out += n;
    length -= n;
  }
  return true;
}

bool ZIPINPUT::Skip(uint64_t length) {
  size_t inBlock = (size_t)(end_ - next_);
  if (length <= inBlock) {
    next_ += length;
    return true;
  }
  length -= inBlock;
  next_ = end_;
  if (length > length_ - consumed_) {
    consumed_ = length_;
    return false;
  }
  consumed_ += length;
  return true;
}

void ZIPBITS::Fill() {
  while (count_ <= 56) {
    if (next_ == end_) {
      const uint8_t* block;
      size_t n = input_.Next(&block);
      if (n == 0) {
        // Zero bits past the end; Overrun() tells the decoder how far it went.
        count_ += 8;
        continue;
      }
      next_ = block;
      end_ = block + n;
    }
    buffer_ |= (uint64_t)*next_++ << count_;
    count_ += 8;
  }
}

ZIPOUTPUT::ZIPOUTPUT(ZIPSINK* sink, uint64_t expected, uint8_t* buffer)
    : sink_(sink), expected_(expected), buffer_(buffer ? buffer : new (std::nothrow) uint8_t[kBufferSize]),
      owned_(!buffer) {}

ZIPOUTPUT::~ZIPOUTPUT() {
  if (owned_) delete[] buffer_;
}

bool ZIPOUTPUT::Flush() {
  if (writeFailed_) return false;
  if (pos_) {
    crc_ = ZipCrc32(crc_, buffer_, pos_);
    if (sink_ && !sink_->Write(buffer_, pos_)) writeFailed_ = true;
    pos_ = 0;
  }
  return !writeFailed_;
}

bool ZIPOUTPUT::Write(const uint8_t* data, size_t length) {
  if (pos_ == 0 && length >= 4096) {
    // Large pieces pass straight on when nothing is buffered: no copy.
    if (overflow_ || writeFailed_) return false;
    size_t n = length;
    if (n > expected_ - count_) n = (size_t)(expected_ - count_);
    crc_ = ZipCrc32(crc_, data, n);
    if (n && sink_ && !sink_->Write(data, n)) writeFailed_ = true;
    count_ += n;
    if (n < length) overflow_ = true;
    return !overflow_ && !writeFailed_;
  }
  while (length) {
    size_t room;
    uint8_t* p = Space(&room);
    if (!p) return false;
    size_t n = length < room ? length : room;
    memcpy(p, data, n);
    if (!Commit(n)) return false;
    data += n;
    length -= n;
  }
  return true;
}

uint8_t* ZIPOUTPUT::Space(size_t* room) {
  *room = 0;
  if (overflow_) return nullptr;
  if (pos_ == kBufferSize && !Flush()) return nullptr;
  size_t r = kBufferSize - pos_;
  uint64_t allowed = expected_ - count_ + 1;  // one more byte reveals an overlong stream
  if (allowed < r) r = (size_t)allowed;
  *room = r;
  return buffer_ + pos_;
}

bool ZIPOUTPUT::Commit(size_t length) {
  if (count_ + length > expected_) {
    // Keep only what was stated; the entry fails.
    length = (size_t)(expected_ - count_);
    overflow_ = true;
  }
  pos_ += length;
  count_ += length;
  return !overflow_;
}

bool ZIPOUTPUT::Finish() { return Flush(); }
