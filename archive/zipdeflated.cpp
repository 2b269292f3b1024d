// Method 8 through zlib's raw inflate (32 KiB window, no zlib or gzip wrapper).
#include <zlib.h>

#include "archive/zipmethods.h"

int ZipInflate(ZIPINPUT& input, ZIPOUTPUT& output) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return ZIP_NOMEMORY;
  int result = ZIP_OK;
  int zr = Z_OK;
  const uint8_t* block = nullptr;
  while (zr != Z_STREAM_END) {
    if (z.avail_in == 0) {
      size_t n = input.Next(&block);
      if (n == 0) {
        result = ZIP_BADDATA;  // the data ends before the last block
        break;
      }
      z.next_in = const_cast<Bytef*>(block);
      z.avail_in = (uInt)n;
    }
    size_t room;
    uint8_t* out = output.Space(&room);
    if (!out) {
      result = output.WriteFailed() ? ZIP_WRITEFAILED : ZIP_BADDATA;
      break;
    }
    z.next_out = out;
    z.avail_out = (uInt)room;
    zr = inflate(&z, Z_NO_FLUSH);
    if (!output.Commit(room - z.avail_out)) {
      result = ZIP_BADDATA;  // longer than stated
      break;
    }
    if (zr == Z_MEM_ERROR) {
      result = ZIP_NOMEMORY;
      break;
    }
    if (zr != Z_OK && zr != Z_STREAM_END && zr != Z_BUF_ERROR) {
      result = ZIP_BADDATA;
      break;
    }
  }
  inflateEnd(&z);
  if (result == ZIP_OK && input.Failed()) result = ZIP_BADDATA;
  return result;
}
