#include "core/binary.h"

#include <io.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "core/tablefile.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

const int kLoadBlock = 32768;
const int kLoadReserve = 65536;

}  // namespace

bool BINARY::Load(const STRING& path, const char* mode) {
  struct _stati64 st;
  long long size = path.Buffer && _stati64(path.Buffer, &st) == 0 ? (long long)st.st_size : -1;
  Logit("BINARY::Load %s (%d bytes)\n", path.Safe(), (int)size);
  FILE* f = FILENAME::fsopen(path, mode);
  if (!f) {
    Logit("BINARY::Load returns %8x, %d bytes, %s\n", 0u, -1,
          OSYS::FormatError(OSYS_LASTERROR).Safe());
    return false;
  }
  // Reserve the whole file at once; the extra bytes keep the terminator inside the first block.
  STRING data;
  if (size > 0 && size < 0x7fff0000LL)
    data.BlockSize = (int)((size + 2 + kLoadReserve - 1) / kLoadReserve * kLoadReserve);
  data.Make(0, "");
  char block[kLoadBlock];
  for (;;) {
    size_t n = fread(block, 1, kLoadBlock, f);
    data.Append(block, (STRING_SIZE_T)n);
    if (n < (size_t)kLoadBlock) break;
  }
  bool ok = !ferror(f);
  STRING error = ok ? STRING("OK") : OSYS::FormatError(OSYS_LASTERROR);
  fclose(f);
  Logit("BINARY::Load returns %8x, %d bytes, %s\n", (unsigned)(UINT_PTR)f, data.StrLen,
        error.Safe());
  // A read error must not pass for the whole file.
  if (!ok) return false;
  STRING::operator=(static_cast<STRING&&>(data));
  return true;
}

bool BINARY::Save(const STRING& path, const char* mode) const {
  Logit("BINARY::Save %s\n", path.Safe());
  FILE* f = FILENAME::fsopen(path, mode);
  if (!f) {
    Logit("BINARY::Save returns %08x, %d bytes, %s\n", 0u, -1,
          OSYS::FormatError(OSYS_LASTERROR).Safe());
    return false;
  }
  size_t want = Buffer ? (size_t)StrLen : 0;
  size_t written = want ? fwrite(Buffer, 1, want, f) : 0;
  bool ok = written == want;
  if (fflush(f) == 0) {
    if (_commit(_fileno(f)) != 0) ok = false;
  } else {
    ok = false;
  }
  if (fclose(f) != 0) ok = false;
  Logit("BINARY::Save returns %08x, %d bytes, %s\n", (unsigned)(UINT_PTR)f, (int)written,
        ok ? "OK" : OSYS::FormatError(OSYS_LASTERROR).Safe());
  return ok;
}

STRING BINARY::ToHex() const {
  static const char digits[] = "0123456789abcdef";
  STRING out;
  if (!Buffer) return out;
  out.Make(StrLen * 2, nullptr);
  for (int i = 0; i < StrLen; i++) {
    unsigned char b = (unsigned char)Buffer[i];
    out.Buffer[2 * i] = digits[b >> 4];
    out.Buffer[2 * i + 1] = digits[b & 15];
  }
  return out;
}

BINARY BINARY::FromHex() const {
  BINARY out;
  if (!Buffer) return out;
  int n = StrLen / 2;
  out.Make(n, nullptr);
  for (int i = 0; i < n; i++)
    out.Buffer[i] = (char)(HexDigit(Buffer[2 * i]) * 16 + HexDigit(Buffer[2 * i + 1]));
  return out;
}

bool BINARY::IsHexText(const STRING& text) {
  for (int i = 0; i < text.StrLen; i++)
    if (!isxdigit((unsigned char)text.Buffer[i])) return false;
  return true;
}

STRING BINARY::ToBase64(bool lineBreaks) const {
  STRING out;
  if (!Buffer) return out;
  const int kLine = 76;
  int chars = (StrLen + 2) / 3 * 4;
  out.BlockSize = chars + 2 * (chars / kLine) + 5;
  out.Make(0, "");
  char line[kLine];
  int used = 0;
  auto flush = [&]() {
    out.Append(line, used);
    if (lineBreaks) out.Append("\r\n", 2);
    used = 0;
  };
  const unsigned char* p = reinterpret_cast<const unsigned char*>(Buffer);
  for (int i = 0; i < StrLen; i += 3) {
    int rest = StrLen - i;
    unsigned v = (unsigned)p[i] << 16 | (rest > 1 ? (unsigned)p[i + 1] << 8 : 0) |
                 (rest > 2 ? p[i + 2] : 0);
    if (used + 4 > kLine) flush();
    line[used++] = kBase64Alphabet[(v >> 18) & 63];
    line[used++] = kBase64Alphabet[(v >> 12) & 63];
    line[used++] = rest > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    line[used++] = rest > 2 ? kBase64Alphabet[v & 63] : '=';
  }
  if (used) flush();
  return out;
}

BINARY BINARY::FromBase64() const {
  BINARY out;
  if (!Buffer) return out;
  out.Make(StrLen, nullptr);
  out.Truncate((STRING_SIZE_T)TableFromBase64(Buffer, StrLen, out.Buffer));
  return out;
}

namespace {

// Escape faults of a value raise the assertion with the value as written.
class ASSERTINGSINK : public TABLEFAULTSINK {
 public:
  explicit ASSERTINGSINK(const char* text) : text(text) {}
  void Fault(TABLEFAULT fault) override {
    ASSERT_TEXT(false, TableFaultCondition(fault), "%s", text);
  }

 private:
  const char* text;
};

}  // namespace

STRING BINARY::Unescape(bool keep) const {
  STRING out;
  if (!Buffer) return out;
  out.Make(StrLen, nullptr);
  ASSERTINGSINK sink(Buffer);
  out.Truncate((STRING_SIZE_T)TableUnescape(Buffer, StrLen, keep, out.Buffer, &sink));
  return out;
}
