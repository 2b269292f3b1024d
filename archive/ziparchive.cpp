#include "archive/ziparchive.h"

#include <algorithm>
#include <cstring>

#include "archive/peimage.h"
#include "archive/zipmatch.h"
#include "archive/zipresult.h"
#include "archive/zipstreams.h"

namespace {

const uint32_t kEndSignature = 0x06054b50;
const uint32_t kCentralSignature = 0x02014b50;
const uint32_t kLocalSignature = 0x04034b50;
const uint32_t kZip64LocatorSignature = 0x07064b50;
const uint32_t kZip64EndSignature = 0x06064b50;
const size_t kZip64EndSize = 56;
const size_t kEndSize = 22;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;

uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

std::string Fold(const std::string& s) {
  std::string f(s);
  for (char& c : f) c = ZipLower(c);
  return f;
}

bool SignatureAt(ZIPSOURCE& source, uint64_t offset, uint32_t signature) {
  uint8_t b[4];
  return source.ReadAt(offset, b, 4) == 4 && U32(b) == signature;
}

}  // namespace

int ZIPARCHIVE::Open(const char* name) {
  entries_.clear();
  byName_.clear();
  nextSame_.clear();
  source_ = nullptr;
  std::unique_ptr<ZIPFILESOURCE> file(new ZIPFILESOURCE);
  path_ = name ? name : "";
  if (!file->Open(path_.c_str())) {
    path_ += ".zip";
    if (!file->Open(path_.c_str())) {
      path_ = name ? name : "";
      error_ = "cannot find or open " + path_ + " or " + path_ + ".zip";
      owned_.reset();
      return ZIP_NOTFOUND;
    }
  }
  owned_ = std::move(file);
  source_ = owned_.get();
  return Read();
}

int ZIPARCHIVE::Open(ZIPSOURCE* source) {
  entries_.clear();
  byName_.clear();
  nextSame_.clear();
  owned_.reset();
  source_ = source;
  path_ = "<memory>";
  return Read();
}

int ZIPARCHIVE::ReadEndRecord(uint64_t* cdStart, uint64_t* cdSize, uint32_t* count) {
  uint64_t size = source_->Size();
  // An archive appended to a program that was signed afterwards ends where the signature's
  // certificate table begins: the end record is searched before it.
  PEIMAGE program;
  if (program.Read(*source_)) size = program.AppendedEnd(size);
  if (size < kEndSize) {
    error_ = "not a ZIP archive (too short)";
    return ZIP_BADARCHIVE;
  }
  size_t tail = size < kEndSize + 65535 ? (size_t)size : kEndSize + 65535;
  std::vector<uint8_t> buf(tail);
  uint64_t base = size - tail;
  if (source_->ReadAt(base, buf.data(), tail) != tail) {
    error_ = "cannot read the end of the archive";
    return ZIP_BADARCHIVE;
  }
  // Searching backwards: the record whose comment ends the file, else the last one that fits.
  size_t found = SIZE_MAX, fallback = SIZE_MAX;
  for (size_t i = tail - kEndSize + 1; i-- > 0;) {
    if (U32(&buf[i]) != kEndSignature) continue;
    uint64_t end = base + i + kEndSize + U16(&buf[i + 20]);
    if (end == size) {
      found = i;
      break;
    }
    if (end < size && fallback == SIZE_MAX) fallback = i;
  }
  if (found == SIZE_MAX) found = fallback;
  if (found == SIZE_MAX) {
    error_ = "end of central directory record not found: not a ZIP archive";
    return ZIP_BADARCHIVE;
  }
  const uint8_t* r = &buf[found];
  uint64_t endPos = base + found;
  size_t commentLength = U16(r + 20);
  if (found + kEndSize + commentLength > tail) commentLength = tail - found - kEndSize;
  comment_.assign(reinterpret_cast<const char*>(r + kEndSize), commentLength);
  uint16_t disk = U16(r + 4), cdDisk = U16(r + 6), onDisk = U16(r + 8), total = U16(r + 10);
  uint32_t size32 = U32(r + 12), offset32 = U32(r + 16);
  // Saturated fields mean the real values live only in the ZIP64 end record; a ZIP64 writer
  // may saturate the disk numbers too, so this comes before the test for several disks.
  if (disk == 0xFFFF || cdDisk == 0xFFFF || onDisk == 0xFFFF || total == 0xFFFF ||
      size32 == 0xFFFFFFFFu || offset32 == 0xFFFFFFFFu) {
    error_ = "a ZIP64 archive (4 GB or larger, or more than 65534 entries)";
    return ZIP_UNSUPPORTED;
  }
  if (disk != 0 || cdDisk != 0 || onDisk != total) {
    error_ = "archive spans several disks";
    return ZIP_BADARCHIVE;
  }
  // An archive with some ZIP64 entries has a ZIP64 end record and locator before this record;
  // the directory then ends where they begin.
  uint64_t cdEnd = endPos;
  if (endPos >= 20 && SignatureAt(*source_, endPos - 20, kZip64LocatorSignature)) {
    cdEnd = endPos - 20;
    if (cdEnd >= kZip64EndSize && SignatureAt(*source_, cdEnd - kZip64EndSize, kZip64EndSignature))
      cdEnd -= kZip64EndSize;
  }
  if (size32 > cdEnd) {
    error_ = "central directory larger than the archive";
    return ZIP_BADARCHIVE;
  }
  *count = total;
  *cdSize = size32;
  // The directory lies right before the end record; when the record places it elsewhere, the
  // difference is data in front of the archive (a program stub), and all offsets move by it.
  uint64_t real = cdEnd - size32;
  if (total == 0 || SignatureAt(*source_, real, kCentralSignature)) {
    *cdStart = real;
  } else if ((uint64_t)offset32 + size32 <= cdEnd && SignatureAt(*source_, offset32, kCentralSignature)) {
    *cdStart = offset32;
  } else {
    error_ = "central directory not found";
    return ZIP_BADARCHIVE;
  }
  delta_ = (int64_t)*cdStart - (int64_t)offset32;
  cdStart_ = *cdStart;
  return ZIP_OK;
}

int ZIPARCHIVE::Read() {
  error_.clear();
  comment_.clear();
  cdStart_ = 0;
  uint64_t cdStart = 0, cdSize = 0;
  uint32_t count = 0;
  int rc = ReadEndRecord(&cdStart, &cdSize, &count);
  if (rc != ZIP_OK) return rc;

  ZIPINPUT cd(*source_, cdStart, cdSize);
  if (cd.AllocFailed()) {
    error_ = "out of memory";
    return ZIP_NOMEMORY;
  }
  entries_.reserve(count);
  nextSame_.reserve(count);
  uint8_t h[kCentralSize];
  std::vector<char> name(65536);
  for (uint32_t i = 0; i < count; i++) {
    if (!cd.Read(h, kCentralSize) || U32(h) != kCentralSignature) {
      error_ = "central directory damaged at entry " + std::to_string(i + 1);
      entries_.clear();
      return ZIP_BADARCHIVE;
    }
    ZIPENTRY e;
    uint16_t madeBy = U16(h + 4);
    e.host = (uint8_t)(madeBy >> 8);
    e.versionNeeded = U16(h + 6);
    e.flags = U16(h + 8);
    e.method = U16(h + 10);
    e.dosTime = U16(h + 12);
    e.dosDate = U16(h + 14);
    e.crc = U32(h + 16);
    e.compressedSize = U32(h + 20);
    e.uncompressedSize = U32(h + 24);
    uint16_t nameLen = U16(h + 28), extraLen = U16(h + 30), commentLen = U16(h + 32);
    uint16_t diskStart = U16(h + 34);
    e.externalAttributes = U32(h + 38);
    uint32_t local = U32(h + 42);
    if (!cd.Read(name.data(), nameLen) || !cd.Skip((uint64_t)extraLen + commentLen)) {
      error_ = "central directory damaged at entry " + std::to_string(i + 1);
      entries_.clear();
      return ZIP_BADARCHIVE;
    }
    e.name.assign(name.data(), nameLen < kMaxName ? nameLen : kMaxName);
    for (char& c : e.name)
      if (c == '\\') c = '/';
    e.zip64 = e.compressedSize == 0xFFFFFFFFu || e.uncompressedSize == 0xFFFFFFFFu ||
              local == 0xFFFFFFFFu || diskStart == 0xFFFF;
    int64_t corrected = (int64_t)local + delta_;
    e.localOffset = corrected < 0 ? UINT64_MAX : (uint64_t)corrected;
    e.volumeLabel = (e.host == 0 || e.host == 5 || e.host == 6 || e.host == 11) &&
                    (e.externalAttributes & 0x08);
    e.lowerCase = !e.volumeLabel && (e.host == 0 || e.host == 4 || e.host == 5 || e.host == 9 ||
                                     e.host == 10);
    if (e.lowerCase)
      for (char& c : e.name) c = ZipLower(c);
    entries_.push_back(std::move(e));
  }
  // Name index: chains in directory order.
  nextSame_.assign(entries_.size(), SIZE_MAX);
  std::unordered_map<std::string, size_t> tails;
  byName_.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); i++) {
    std::string key = Fold(entries_[i].name);
    auto t = tails.find(key);
    if (t == tails.end()) {
      byName_.emplace(key, i);
      tails.emplace(std::move(key), i);
    } else {
      nextSame_[t->second] = i;
      t->second = i;
    }
  }
  FixLimits(cdStart);
  return ZIP_OK;
}

void ZIPARCHIVE::FixLimits(uint64_t cdStart) {
  std::vector<size_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return entries_[a].localOffset < entries_[b].localOffset;
  });
  for (size_t k = 0; k < order.size(); k++) {
    uint64_t next = k + 1 < order.size() ? entries_[order[k + 1]].localOffset : cdStart;
    entries_[order[k]].limit = next < cdStart ? next : cdStart;
  }
}

void ZIPARCHIVE::FindNamed(const char* name, std::vector<size_t>* found) const {
  found->clear();
  if (!name) return;
  auto it = byName_.find(Fold(name));
  if (it == byName_.end()) return;
  for (size_t i = it->second; i != SIZE_MAX; i = nextSame_[i]) {
    const ZIPENTRY& e = entries_[i];
    if (e.lowerCase || e.name == name) found->push_back(i);
  }
}

int ZIPARCHIVE::LocateData(size_t index, uint64_t* dataOffset) {
  return LocateData(*source_, index, dataOffset, &error_);
}

int ZIPARCHIVE::LocateData(ZIPSOURCE& source, size_t index, uint64_t* dataOffset, std::string* error) const {
  const ZIPENTRY& e = entries_[index];
  if (e.localOffset == UINT64_MAX || e.localOffset + kLocalSize > e.limit) {
    *error = "local header outside the archive or inside another entry";
    return ZIP_BADDATA;
  }
  uint8_t h[kLocalSize];
  if (source.ReadAt(e.localOffset, h, kLocalSize) != kLocalSize || U32(h) != kLocalSignature) {
    *error = "bad local header signature";
    return ZIP_BADDATA;
  }
  uint16_t flags = U16(h + 6), method = U16(h + 8);
  uint16_t nameLen = U16(h + 26), extraLen = U16(h + 28);
  bool disagrees = method != e.method || (flags & 1) != (e.flags & 1);
  // Without a data descriptor the local header carries the sizes and the CRC itself; sizes of
  // 0xFFFFFFFF are in its ZIP64 field (Info-ZIP zip writes them so for data read from a pipe).
  if (!(flags & 8)) {
    uint64_t csize = U32(h + 18), usize = U32(h + 22);
    if ((csize == 0xFFFFFFFFu || usize == 0xFFFFFFFFu) &&
        !LocalZip64Sizes(source, e.localOffset + kLocalSize + nameLen, extraLen, &usize, &csize))
      disagrees = true;
    disagrees = disagrees || U32(h + 14) != e.crc || csize != e.compressedSize ||
                usize != e.uncompressedSize;
  }
  if (disagrees) {
    *error = "local header disagrees with the central directory";
    return ZIP_BADDATA;
  }
  uint64_t data = e.localOffset + kLocalSize + nameLen + extraLen;
  if (data + e.compressedSize > e.limit) {
    *error = "entry data overlaps the next entry or leaves the archive";
    return ZIP_BADDATA;
  }
  *dataOffset = data;
  return ZIP_OK;
}

bool ZIPARCHIVE::LocalZip64Sizes(ZIPSOURCE& source, uint64_t extraOffset, uint16_t extraLength,
                                 uint64_t* usize, uint64_t* csize) {
  if (extraLength == 0) return false;
  std::vector<uint8_t> x(extraLength);
  if (source.ReadAt(extraOffset, x.data(), extraLength) != extraLength) return false;
  for (size_t p = 0; p + 4 <= x.size();) {
    uint16_t id = U16(&x[p]), len = U16(&x[p + 2]);
    if (p + 4 + len > x.size()) return false;
    if (id == 0x0001) {
      // Only the saturated fields are present, uncompressed size first.
      size_t q = p + 4, end = q + len;
      for (uint64_t* field : {usize, csize}) {
        if (*field != 0xFFFFFFFFu) continue;
        if (q + 8 > end) return false;
        *field = (uint64_t)U32(&x[q]) | (uint64_t)U32(&x[q + 4]) << 32;
        q += 8;
      }
      return true;
    }
    p += 4 + (size_t)len;
  }
  return false;
}
