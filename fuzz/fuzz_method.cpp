// libFuzzer target for one decompression method (FUZZ_METHOD, built once per method): the
// first two bytes give the stated size and the method's flags, the rest is compressed data.
#include <cstddef>
#include <cstdint>

#include "archive/zipmethods.h"
#include "archive/zipsource.h"
#include "archive/zipstreams.h"

namespace {
class COUNTSINK : public ZIPSINK {
 public:
  uint64_t bytes = 0;
  bool Write(const void*, size_t length) override {
    bytes += length;
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Stated sizes up to 1 MiB; the flags choose the dictionary and tree count of implode.
  uint64_t stated = (uint64_t)(data[0] | (data[1] & 0x0F) << 8) << 8;
  unsigned flags = (data[1] >> 4) & 6;
  ZIPMEMORYSOURCE source(data + 2, size - 2);
#if FUZZ_METHOD == 0
  stated = size - 2;  // stored data has its own size
#endif
  ZIPINPUT input(source, 0, size - 2);
  COUNTSINK sink;
  ZIPOUTPUT output(&sink, stated);
  ZipDecode(FUZZ_METHOD, flags, input, output);
  output.Finish();
  if (sink.bytes > stated) __builtin_trap();  // never beyond the stated size
  return 0;
}
