#include "tests/archive/zipbuilder.h"

#include <zlib.h>

#include <cstdio>

namespace {

void Put16(std::string& s, unsigned v) {
  s += (char)(v & 0xFF);
  s += (char)((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

std::string DeflateRaw(const std::string& data, int level, int windowBits, int memLevel, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -windowBits, memLevel, strategy);
  std::string out(deflateBound(&z, (uLong)data.size()) + 16, '\0');
  z.next_in = (Bytef*)data.data();
  z.avail_in = (uInt)data.size();
  z.next_out = (Bytef*)&out[0];
  z.avail_out = (uInt)out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

uint32_t Crc32Of(const std::string& data) {
  return (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size());
}

ZIPBUILDENTRY& ZIPBUILDER::Add(const std::string& name, const std::string& data, int method) {
  entries.emplace_back();
  ZIPBUILDENTRY& e = entries.back();
  e.name = name;
  e.data = data;
  e.method = method;
  return e;
}

std::string ZIPBUILDER::Build() const {
  std::string out = prefix;
  const uint32_t base = adjustOffsets ? 0 : (uint32_t)prefix.size();
  std::string central;
  uint32_t previousLocal = 0;
  for (const ZIPBUILDENTRY& e : entries) {
    std::string packed = e.haveCompressed ? e.compressed : e.method == 8 ? DeflateRaw(e.data) : e.data;
    uint32_t crc = e.overrideCrc ? e.crc : Crc32Of(e.data);
    uint32_t usize = e.overrideSize ? e.uncompressedSize : (uint32_t)e.data.size();
    uint32_t csize = e.overrideCompressedSize ? e.compressedSize : (uint32_t)packed.size();
    uint32_t local = (uint32_t)out.size() - base;
    if (e.shareLocalWithPrevious) {
      local = previousLocal;
    } else {
      out += e.badLocalSignature ? "PK\x05\x05" : "PK\x03\x04";
      Put16(out, e.versionNeeded);
      Put16(out, e.flags);
      Put16(out, e.localMethod >= 0 ? (unsigned)e.localMethod : (unsigned)e.method);
      Put16(out, e.dosTime);
      Put16(out, e.dosDate);
      bool descriptor = (e.flags & 8) != 0;
      Put32(out, descriptor ? 0 : e.localSame ? crc : Crc32Of(e.data));
      Put32(out, descriptor ? 0 : e.localZip64Sizes ? 0xFFFFFFFF : e.localSame ? csize : (uint32_t)packed.size());
      Put32(out, descriptor ? 0 : e.localZip64Sizes ? 0xFFFFFFFF : e.localSame ? usize : (uint32_t)e.data.size());
      Put16(out, (unsigned)e.name.size());
      Put16(out, 0);
      out += e.name;
      out += packed;
      if (descriptor) {
        out += "PK\x07\x08";
        Put32(out, crc);
        Put32(out, csize);
        Put32(out, usize);
      }
      previousLocal = local;
    }
    central += "PK\x01\x02";
    Put16(central, (unsigned)e.host << 8 | 20);
    Put16(central, e.versionNeeded);
    Put16(central, e.flags);
    Put16(central, (unsigned)e.method);
    Put16(central, e.dosTime);
    Put16(central, e.dosDate);
    Put32(central, crc);
    Put32(central, csize);
    Put32(central, usize);
    Put16(central, (unsigned)e.name.size());
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, e.externalAttributes);
    Put32(central, local);
    central += e.name;
  }
  uint32_t cdOffset = (uint32_t)out.size() - base;
  out += central;
  out += "PK\x05\x06";
  Put16(out, diskNumber);
  Put16(out, diskNumber);
  Put16(out, (unsigned)entries.size());
  Put16(out, (unsigned)entries.size());
  Put32(out, (uint32_t)central.size());
  Put32(out, cdOffset);
  Put16(out, (unsigned)comment.size());
  out += comment;
  return out;
}

bool ZIPBUILDER::Save(const std::string& path) const {
  std::string bytes = Build();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}
