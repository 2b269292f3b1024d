// ZIPWRITER: builds a ZIP archive in memory, entry by entry, for the packer of self-extracting
// setups: each file deflated (zlib) where that makes it smaller, else stored. Plain code over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZIPWRITER {
 public:
  // `base`: the bytes that will stand in front of the archive in its file (a program); the
  // offsets are written as offsets into that file, so that any ZIP tool reads it unwarned.
  explicit ZIPWRITER(uint64_t base = 0) : base_(base) {}

  // Adds the file `name` ("/" separators, no leading "/") with `size` bytes of `data` and its
  // MS-DOS date and time. False, with the reason in Error(), for an empty or overlong name, a
  // second entry of that name (letter case ignored), or an archive past what the format holds
  // without its 64-bit extension (4 GB, 65535 entries).
  bool Add(const std::string& name, const void* data, size_t size, uint16_t dosDate, uint16_t dosTime);
  // Appends the central directory and the end record with `comment` (at most 65535 bytes) and
  // hands over the whole archive; false, with Error(), when it would not fit the format.
  bool Finish(const std::string& comment, std::vector<uint8_t>* archive);
  const std::string& Error() const { return error_; }

  // Methods chosen: stored (0) or deflated (8), per entry in the order added.
  const std::vector<uint16_t>& Methods() const { return methods_; }

 private:
  uint64_t base_;
  std::vector<uint8_t> data_;       // local headers and entry data
  std::vector<uint8_t> directory_;  // central directory
  std::vector<std::string> folded_; // names in lower case, to refuse a second one
  std::vector<uint16_t> methods_;
  std::string error_;
};

// MS-DOS date and time (local time as given) of a calendar date; the format starts in 1980.
void ZipDosDateTime(int year, int month, int day, int hour, int minute, int second, uint16_t* dosDate,
                    uint16_t* dosTime);
