// Method 8 through zlib's raw inflate. The call-back form decodes into our own 32 KiB window
// and hands each filled window straight on, which saves the copy that inflate() makes.
#include <zlib.h>

#include <new>

#include "archive/zipmethods.h"

namespace {

unsigned Pull(void* context, z_const unsigned char** data) {
  const uint8_t* block = nullptr;
  size_t n = static_cast<ZIPINPUT*>(context)->Next(&block);
  *data = const_cast<unsigned char*>(block);
  return (unsigned)n;
}

int Push(void* context, unsigned char* data, unsigned length) {
  return static_cast<ZIPOUTPUT*>(context)->Write(data, length) ? 0 : 1;
}

}  // namespace

int ZipInflate(ZIPINPUT& input, ZIPOUTPUT& output) {
  unsigned char* window = new (std::nothrow) unsigned char[1u << MAX_WBITS];
  if (!window) return ZIP_NOMEMORY;
  z_stream z{};
  int result = ZIP_OK;
  if (inflateBackInit(&z, MAX_WBITS, window) != Z_OK) {
    delete[] window;
    return ZIP_NOMEMORY;
  }
  int zr = inflateBack(&z, Pull, &input, Push, &output);
  if (zr == Z_MEM_ERROR) result = ZIP_NOMEMORY;
  else if (output.WriteFailed()) result = ZIP_WRITEFAILED;
  else if (zr != Z_STREAM_END || output.Overflow() || input.Failed()) result = ZIP_BADDATA;
  inflateBackEnd(&z);
  delete[] window;
  return result;
}
