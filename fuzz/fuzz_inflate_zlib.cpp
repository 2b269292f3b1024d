// libFuzzer target: the reader's deflate decoder against zlib's on the same raw stream. Both
// must accept the same streams and give the same bytes; zlib is the reference here only.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/zipmethods.h"
#include "archive/zipsource.h"
#include "archive/zipstreams.h"

namespace {
const size_t kLimit = 1 << 20;

class VECTORSINK : public ZIPSINK {
 public:
  std::vector<uint8_t> bytes;
  bool Write(const void* data, size_t length) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> reference(kLimit + 1);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return 0;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = (uInt)size;
  z.next_out = reference.data();
  z.avail_out = (uInt)reference.size();
  int zr = inflate(&z, Z_FINISH);
  size_t produced = z.total_out;
  inflateEnd(&z);
  if (produced > kLimit) return 0;  // longer than either may write: nothing to compare

  ZIPMEMORYSOURCE source(data, size);
  ZIPINPUT input(source, 0, size);
  VECTORSINK sink;
  ZIPOUTPUT output(&sink, kLimit);
  int rc = ZipInflate(input, output);
  output.Finish();
  bool zlibOk = zr == Z_STREAM_END;
  if (zlibOk != (rc == ZIP_OK)) __builtin_trap();
  if (zlibOk && (sink.bytes.size() != produced ||
                 (produced && memcmp(sink.bytes.data(), reference.data(), produced) != 0)))
    __builtin_trap();
  return 0;
}
