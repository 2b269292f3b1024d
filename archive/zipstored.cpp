// Method 0 and the method dispatch.
#include "archive/zipmethods.h"

int ZipCopyStored(ZIPINPUT& input, ZIPOUTPUT& output) {
  if (input.Length() != output.Remaining()) return ZIP_BADDATA;
  const uint8_t* block;
  while (size_t n = input.Next(&block))
    if (!output.Write(block, n)) return output.WriteFailed() ? ZIP_WRITEFAILED : ZIP_BADDATA;
  return input.Failed() ? ZIP_BADDATA : ZIP_OK;
}

int ZipDecode(int method, unsigned flags, ZIPINPUT& input, ZIPOUTPUT& output) {
  switch (method) {
    case 0: return ZipCopyStored(input, output);
    case 1: return ZipUnshrink(input, output);
    case 2: case 3: case 4: case 5: return ZipUnreduce(input, output, method - 1);
    case 6: return ZipExplode(input, output, flags);
    case 8: return ZipInflate(input, output);
    default: return ZIP_UNSUPPORTED;
  }
}
