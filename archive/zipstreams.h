// The two ends of every decompression method: ZIPINPUT/ZIPBITS deliver an entry's compressed
// bytes or bits, ZIPOUTPUT takes the output, checks it against the stated size and sums its CRC.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/zipsource.h"

// Compressed bytes of one entry: the range [offset, offset + length) of the archive, in blocks.
class ZIPINPUT {
 public:
  static const size_t kBlockSize = 65536;
  // `buffer` (kBlockSize bytes, kept by the caller) saves an allocation per entry; null: its own.
  ZIPINPUT(ZIPSOURCE& source, uint64_t offset, uint64_t length, uint8_t* buffer = nullptr);
  ~ZIPINPUT();
  ZIPINPUT(const ZIPINPUT&) = delete;
  ZIPINPUT& operator=(const ZIPINPUT&) = delete;
  // The next block; 0 at the end of the range, or when the source ends early (then Failed()).
  size_t Next(const uint8_t** data);
  // Copies exactly `length` bytes; false when the range or the source ends first.
  bool Read(void* data, size_t length);
  // Passes over `length` bytes; false when the range ends first.
  bool Skip(uint64_t length);
  bool Failed() const { return failed_; }
  bool AllocFailed() const { return buffer_ == nullptr; }
  uint64_t Remaining() const { return length_ - consumed_ + (size_t)(end_ - next_); }
  uint64_t Length() const { return length_; }

 private:
  ZIPSOURCE& source_;
  uint64_t offset_, length_;
  uint64_t consumed_ = 0;  // bytes fetched from the source so far
  uint8_t* buffer_;
  bool owned_;
  const uint8_t* next_;
  const uint8_t* end_;
  bool failed_ = false;
};

// Bits of the compressed data, least significant bit of each byte first, as the shrink,
// reduce and implode methods pack them. Past the end it yields zero bits and counts them.
class ZIPBITS {
 public:
  explicit ZIPBITS(ZIPINPUT& input) : input_(input), total_(input.Remaining() * 8) {}
  // `count` (0 to 32) bits as a number, the first bit read in the lowest position.
  uint32_t Get(int count) {
    if (count_ < count) Fill();
    uint32_t v = (uint32_t)(buffer_ & ((count == 32) ? 0xFFFFFFFFull : ((1ull << count) - 1)));
    buffer_ >>= count;
    count_ -= count;
    used_ += (uint64_t)count;
    return v;
  }
  // True while at least `count` bits of real data are left.
  bool Has(int count) const { return used_ + (uint64_t)count <= total_; }
  // Bits handed out beyond the end of the data; decoders fail once this passes their slack.
  uint64_t Overrun() const { return used_ > total_ ? used_ - total_ : 0; }
  bool SourceFailed() const { return input_.Failed(); }

 private:
  void Fill();
  ZIPINPUT& input_;
  uint64_t buffer_ = 0;
  int count_ = 0;
  uint64_t total_;
  uint64_t used_ = 0;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// Receives the decompressed bytes of an entry (a file, or nothing when only checking).
class ZIPSINK {
 public:
  virtual ~ZIPSINK() = default;
  virtual bool Write(const void* data, size_t length) = 0;
};

// The output of one entry through a fixed buffer. It refuses every byte beyond `expected`
// (a decompression bomb stops there) and keeps the CRC-32 of what it passed on.
class ZIPOUTPUT {
 public:
  static const size_t kBufferSize = 65536;
  // `buffer` (kBufferSize bytes, kept by the caller) saves an allocation per entry; null: its own.
  ZIPOUTPUT(ZIPSINK* sink, uint64_t expected, uint8_t* buffer = nullptr);
  ~ZIPOUTPUT();
  ZIPOUTPUT(const ZIPOUTPUT&) = delete;
  ZIPOUTPUT& operator=(const ZIPOUTPUT&) = delete;
  bool AllocFailed() const { return buffer_ == nullptr; }

  bool Put(uint8_t c) {
    if (count_ >= expected_) {
      overflow_ = true;
      return false;
    }
    if (pos_ == kBufferSize && !Flush()) return false;
    buffer_[pos_++] = c;
    count_++;
    return true;
  }
  bool Write(const uint8_t* data, size_t length);
  // Direct access for decoders that write in place: room for at most `*room` bytes, of which
  // Commit then takes the number actually written. The room never exceeds the stated size + 1.
  uint8_t* Space(size_t* room);
  bool Commit(size_t length);
  // Passes the buffered rest on; false when the sink failed now or before.
  bool Finish();

  uint64_t Count() const { return count_; }
  uint64_t Remaining() const { return expected_ - count_; }
  uint32_t Crc() const { return crc_; }
  bool Overflow() const { return overflow_; }
  bool WriteFailed() const { return writeFailed_; }

 private:
  bool Flush();
  ZIPSINK* sink_;
  uint64_t expected_;
  uint64_t count_ = 0;
  uint8_t* buffer_;
  bool owned_;
  size_t pos_ = 0;
  uint32_t crc_ = 0;
  bool overflow_ = false;
  bool writeFailed_ = false;
};
