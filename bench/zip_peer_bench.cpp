// The reader's deflate decoding against its peers, in one run over the same members: zlib's
// raw inflate and libdeflate's one-shot decompression, each followed by that library's CRC-32,
// against the reader's decoder with its own CRC. The archive is read into memory first and
// only decoding is timed; each figure is the least processor time of several rounds.
//   zip_peer_bench archive.zip [rounds]
#include <libdeflate.h>
#include <zlib.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "archive/ziparchive.h"
#include "archive/zipmethods.h"
#include "archive/zipsource.h"
#include "archive/zipstreams.h"

namespace {

struct MEMBER {
  const uint8_t* data;
  size_t compressed;
  size_t size;
  uint32_t crc;
  unsigned flags;
  uint64_t offset;
};

class NULLSINK : public ZIPSINK {
 public:
  bool Write(const void*, size_t) override { return true; }
};

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// Least processor time of `rounds` passes over all members; `pass` returns the failures.
double Best(int rounds, const std::function<int()>& pass, int* failures) {
  double best = 1e30;
  for (int r = 0; r < rounds; r++) {
    double start = CpuSeconds();
    *failures = pass();
    double t = CpuSeconds() - start;
    if (t < best) best = t;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: zip_peer_bench archive.zip [rounds]\n");
    return 2;
  }
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(f);
  ZIPMEMORYSOURCE source(bytes.data(), bytes.size());
  ZIPARCHIVE archive;
  if (archive.Open(&source) != 0) {
    fprintf(stderr, "%s: %s\n", argv[1], archive.Error().c_str());
    return 1;
  }
  std::vector<MEMBER> members;
  size_t largest = 0, total = 0;
  for (size_t i = 0; i < archive.Count(); i++) {
    const ZIPENTRY& e = archive.Entry(i);
    uint64_t offset = 0;
    if (e.method != 8 || archive.LocateData(i, &offset) != 0) continue;
    members.push_back(MEMBER{bytes.data() + offset, (size_t)e.compressedSize, (size_t)e.uncompressedSize,
                             e.crc, e.flags, offset});
    if (e.uncompressedSize > largest) largest = (size_t)e.uncompressedSize;
    total += (size_t)e.uncompressedSize;
  }
  std::vector<uint8_t> out(largest + 1);

  int oursFailed = 0, zlibFailed = 0, deflateFailed = 0;
  double ours = Best(rounds, [&] {
    int failed = 0;
    NULLSINK sink;
    for (const MEMBER& m : members) {
      ZIPINPUT input(source, m.offset, m.compressed);
      ZIPOUTPUT output(&sink, m.size);
      int rc = ZipDecode(8, m.flags, input, output);
      if (rc != 0 || !output.Finish() || output.Count() != m.size || output.Crc() != m.crc) failed++;
    }
    return failed;
  }, &oursFailed);

  z_stream z = {};
  inflateInit2(&z, -15);
  double zlib = Best(rounds, [&] {
    int failed = 0;
    for (const MEMBER& m : members) {
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(m.data);
      z.avail_in = (uInt)m.compressed;
      z.next_out = out.data();
      z.avail_out = (uInt)out.size();
      int rc = inflate(&z, Z_FINISH);
      size_t got = out.size() - z.avail_out;
      if (rc != Z_STREAM_END || got != m.size || crc32(0, out.data(), (uInt)got) != m.crc) failed++;
    }
    return failed;
  }, &zlibFailed);
  inflateEnd(&z);

  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  double deflate = Best(rounds, [&] {
    int failed = 0;
    for (const MEMBER& m : members) {
      size_t got = 0;
      libdeflate_result rc = libdeflate_deflate_decompress(d, m.data, m.compressed, out.data(), m.size, &got);
      if (rc != LIBDEFLATE_SUCCESS || got != m.size || libdeflate_crc32(0, out.data(), got) != m.crc) failed++;
    }
    return failed;
  }, &deflateFailed);
  libdeflate_free_decompressor(d);

  printf("members %zu deflated, %.1f MB; processor time, least of %d rounds: reader %.3f s, zlib %.3f s, "
         "libdeflate %.3f s; failures %d %d %d\n",
         members.size(), (double)total / 1e6, rounds, ours, zlib, deflate, oursFailed, zlibFailed, deflateFailed);
  printf("reader / zlib %.2f, reader / libdeflate %.2f\n", ours / zlib, ours / deflate);
  return oursFailed || zlibFailed || deflateFailed ? 1 : 0;
}
