#include "archive/zipwriter.h"

#include <zlib.h>

#include <algorithm>

#include "archive/zipcrc.h"

namespace {

const uint32_t kLocalSignature = 0x04034b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kEndSignature = 0x06054b50;
const uint64_t kLimit32 = 0xFFFFFFFFu;
const size_t kMaxEntries = 0xFFFF;
const size_t kMaxName = 0xFFFF;
// Made on Unix (host 3) by a writer of format version 2.0: readers keep the names' letter case.
const uint16_t kMadeBy = 3 << 8 | 20;
// A plain file, readable by everyone, writable by its owner (Unix mode in the high half).
const uint32_t kFileAttributes = 0100644u << 16;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string Fold(const std::string& s) {
  std::string f(s);
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return f;
}

// Raw deflate (no zlib header) of `data`; false when zlib fails or the result is not smaller.
bool Deflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  if (size == 0) return false;
  z_stream z = {};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out->resize(deflateBound(&z, (uLong)size));
  // zlib counts in 32 bits: the input goes in pieces.
  size_t done = 0;
  int rc = Z_OK;
  z.next_out = out->data();
  z.avail_out = (uInt)out->size();
  while (rc == Z_OK) {
    size_t piece = std::min<size_t>(size - done, 1u << 30);
    z.next_in = const_cast<Bytef*>(data + done);
    z.avail_in = (uInt)piece;
    done += piece;
    rc = deflate(&z, done == size ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_OK && done == size) rc = Z_BUF_ERROR;  // Z_FINISH must end the stream
  }
  size_t produced = (size_t)z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END || produced >= size) return false;
  out->resize(produced);
  return true;
}

}  // namespace

bool ZIPWRITER::Add(const std::string& name, const void* data, size_t size, uint16_t dosDate,
                    uint16_t dosTime) {
  if (name.empty() || name.size() > kMaxName || name[0] == '/') {
    error_ = "unusable entry name \"" + name + "\"";
    return false;
  }
  std::string folded = Fold(name);
  if (std::find(folded_.begin(), folded_.end(), folded) != folded_.end()) {
    error_ = "a second entry named \"" + name + "\"";
    return false;
  }
  if (folded_.size() >= kMaxEntries) {
    error_ = "more than 65535 entries";
    return false;
  }
  if ((uint64_t)size >= kLimit32) {
    error_ = "\"" + name + "\" is 4 GB or larger";
    return false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> packed;
  uint16_t method = Deflate(bytes, size, &packed) ? 8 : 0;
  const uint8_t* stored = method ? packed.data() : bytes;
  size_t storedSize = method ? packed.size() : size;
  uint64_t offset = base_ + data_.size();
  if (offset >= kLimit32 || offset + 30 + name.size() + storedSize > kLimit32) {
    error_ = "the archive would pass 4 GB at \"" + name + "\"";
    return false;
  }
  uint32_t crc = ZipCrc32(0, bytes, size);
  uint16_t needed = method ? 20 : 10;
  // Local header, name, data.
  Put32(data_, kLocalSignature);
  Put16(data_, needed);
  Put16(data_, 0);  // flags: sizes and CRC in the header
  Put16(data_, method);
  Put16(data_, dosTime);
  Put16(data_, dosDate);
  Put32(data_, crc);
  Put32(data_, (uint32_t)storedSize);
  Put32(data_, (uint32_t)size);
  Put16(data_, (uint32_t)name.size());
  Put16(data_, 0);
  data_.insert(data_.end(), name.begin(), name.end());
  data_.insert(data_.end(), stored, stored + storedSize);
  // Its central directory entry.
  Put32(directory_, kCentralSignature);
  Put16(directory_, kMadeBy);
  Put16(directory_, needed);
  Put16(directory_, 0);
  Put16(directory_, method);
  Put16(directory_, dosTime);
  Put16(directory_, dosDate);
  Put32(directory_, crc);
  Put32(directory_, (uint32_t)storedSize);
  Put32(directory_, (uint32_t)size);
  Put16(directory_, (uint32_t)name.size());
  Put16(directory_, 0);  // extra
  Put16(directory_, 0);  // comment
  Put16(directory_, 0);  // disk
  Put16(directory_, 0);  // internal attributes
  Put32(directory_, kFileAttributes);
  Put32(directory_, (uint32_t)offset);
  directory_.insert(directory_.end(), name.begin(), name.end());
  folded_.push_back(folded);
  methods_.push_back(method);
  return true;
}

bool ZIPWRITER::Finish(const std::string& comment, std::vector<uint8_t>* archive) {
  uint64_t cdOffset = base_ + data_.size();
  if (comment.size() > 0xFFFF || cdOffset + directory_.size() >= kLimit32) {
    error_ = comment.size() > 0xFFFF ? "comment longer than 65535 bytes" : "the archive would pass 4 GB";
    return false;
  }
  archive->clear();
  archive->reserve(data_.size() + directory_.size() + 22 + comment.size());
  archive->insert(archive->end(), data_.begin(), data_.end());
  archive->insert(archive->end(), directory_.begin(), directory_.end());
  Put32(*archive, kEndSignature);
  Put16(*archive, 0);
  Put16(*archive, 0);
  Put16(*archive, (uint32_t)folded_.size());
  Put16(*archive, (uint32_t)folded_.size());
  Put32(*archive, (uint32_t)directory_.size());
  Put32(*archive, (uint32_t)cdOffset);
  Put16(*archive, (uint32_t)comment.size());
  archive->insert(archive->end(), comment.begin(), comment.end());
  return true;
}

void ZipDosDateTime(int year, int month, int day, int hour, int minute, int second, uint16_t* dosDate,
                    uint16_t* dosTime) {
  if (year < 1980) year = 1980, month = 1, day = 1, hour = minute = second = 0;
  if (year > 2107) year = 2107;
  *dosDate = (uint16_t)((year - 1980) << 9 | month << 5 | day);
  *dosTime = (uint16_t)(hour << 11 | minute << 5 | second / 2);
}
