#include "archive/peimage.h"

#include "archive/zipsource.h"

namespace {

const uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
const uint16_t kPe32Magic = 0x10B;
const uint16_t kPe32PlusMagic = 0x20B;
const size_t kCoffSize = 20;
const size_t kSectionSize = 40;
const uint32_t kSecurityDirectory = 4;
const uint16_t kMaxSections = 96;  // the loader's own limit

uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

bool ReadExact(ZIPSOURCE& source, uint64_t offset, void* buffer, size_t length) {
  return offset + length <= source.Size() && source.ReadAt(offset, buffer, length) == length;
}

uint64_t Larger(uint64_t a, uint64_t b) { return a > b ? a : b; }

}  // namespace

bool PEIMAGE::Read(ZIPSOURCE& source) {
  *this = PEIMAGE();
  uint8_t dos[64];
  if (!ReadExact(source, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  uint64_t pe = U32(dos + 0x3C);
  uint8_t coff[4 + kCoffSize];
  if (!ReadExact(source, pe, coff, sizeof coff) || U32(coff) != kPeSignature) return false;
  uint16_t sections = U16(coff + 6);
  uint32_t symbolTable = U32(coff + 12), symbols = U32(coff + 16);
  uint16_t optionalSize = U16(coff + 20);
  if (sections == 0 || sections > kMaxSections || optionalSize < 2) return false;
  uint64_t optional = pe + sizeof coff;
  uint8_t opt[240] = {};
  size_t optRead = optionalSize < sizeof opt ? optionalSize : sizeof opt;
  if (!ReadExact(source, optional, opt, optRead)) return false;
  uint16_t magic = U16(opt);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return false;
  pe32plus = magic == kPe32PlusMagic;
  size_t countAt = pe32plus ? 108 : 92, directories = pe32plus ? 112 : 96;
  if (optRead < countAt + 4) return false;
  uint64_t headersEnd = U32(opt + 60);  // SizeOfHeaders
  imageEnd = Larger(headersEnd, optional + optionalSize + (uint64_t)sections * kSectionSize);
  uint32_t count = U32(opt + countAt);
  if (count > kSecurityDirectory && directories + 8 * kSecurityDirectory + 8 <= optRead) {
    const uint8_t* entry = opt + directories + 8 * kSecurityDirectory;
    certEntry = optional + directories + 8 * kSecurityDirectory;
    // The certificate table's address is a file offset, not a virtual address.
    certOffset = U32(entry);
    certSize = U32(entry + 4);
    if (certOffset == 0 || certSize == 0) certOffset = certSize = 0;
  }
  for (uint16_t i = 0; i < sections; i++) {
    uint8_t s[kSectionSize];
    if (!ReadExact(source, optional + optionalSize + (uint64_t)i * kSectionSize, s, sizeof s)) return false;
    uint32_t rawSize = U32(s + 16), rawOffset = U32(s + 20);
    if (rawSize) imageEnd = Larger(imageEnd, (uint64_t)rawOffset + rawSize);
  }
  // The COFF symbols and their string table lie behind the sections: an unstripped program's,
  // and in a stripped one the long section names (".gnu_debuglink") with no symbol at all.
  if (symbolTable) {
    uint64_t strings = (uint64_t)symbolTable + (uint64_t)symbols * 18;
    uint8_t length[4];
    uint64_t end = strings + (ReadExact(source, strings, length, 4) ? U32(length) : 0);
    imageEnd = Larger(imageEnd, end);
  }
  if (imageEnd > source.Size()) return false;
  if (certOffset && (certOffset < imageEnd || certOffset + certSize > source.Size())) certOffset = certSize = 0;
  return true;
}

uint64_t PEIMAGE::AppendedEnd(uint64_t fileSize) const {
  // Signing tools put the table last, after padding to eight bytes.
  if (certOffset && certOffset + certSize == fileSize) return certOffset;
  return fileSize;
}
