#include "core/tablefile.h"

#include <cstring>

namespace {

const signed char kSkip = -2;
const signed char kPadding = -1;

// Decoding table: "=" sits before "A" so that it maps to the padding marker.
const signed char* Base64Table() {
  static const struct Table {
    signed char value[256];
    Table() {
      static const char order[] = "=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      for (int i = 0; i < 256; i++) value[i] = kSkip;
      for (int i = 0; order[i]; i++) value[(unsigned char)order[i]] = (signed char)(i - 1);
    }
  } table;
  return table.value;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only the ASCII letters fold, as everywhere in the program.
bool StartsWithI(const char* text, size_t length, const char* prefix) {
  size_t n = strlen(prefix);
  if (length < n) return false;
  for (size_t i = 0; i < n; i++) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

const char* TableFaultCondition(TABLEFAULT fault) {
  switch (fault) {
    case TABLEFAULT_NO_EQUALS: return "item.Find(\"=\")";
    case TABLEFAULT_HEX_DIGIT_1: return "isxdigit(xdigit[0])";
    case TABLEFAULT_HEX_DIGIT_2: return "isxdigit(xdigit[1])";
    case TABLEFAULT_UNKNOWN_ESCAPE: return "FALSE";
    case TABLEFAULT_NUL_BYTE: return "!memchr(line, 0)";
    case TABLEFAULT_LONG_LINE: return "length <= kTableMaxLine";
  }
  return "FALSE";
}

const char* TableFaultReason(TABLEFAULT fault) {
  switch (fault) {
    case TABLEFAULT_NO_EQUALS: return "line without \"=\"";
    case TABLEFAULT_HEX_DIGIT_1:
    case TABLEFAULT_HEX_DIGIT_2: return "\"\\x\" without two hexadecimal digits";
    case TABLEFAULT_UNKNOWN_ESCAPE: return "unknown escape after a backslash";
    case TABLEFAULT_NUL_BYTE: return "NUL byte in the line";
    case TABLEFAULT_LONG_LINE: return "line longer than 8191 bytes";
  }
  return "unreadable line";
}

size_t TableUnescape(const char* in, size_t length, bool keep, char* out, TABLEFAULTSINK* faults) {
  size_t used = 0;
  for (size_t i = 0; i < length; i++) {
    char c = in[i];
    if (c != '\\' || i + 1 >= length) {
      out[used++] = c;
      continue;
    }
    char e = in[++i];
    switch (e) {
      case '0': out[used++] = '\0'; break;
      case '\\': out[used++] = '\\'; break;
      case 'n': out[used++] = '\n'; break;
      case 'r': out[used++] = '\r'; break;
      case 't': out[used++] = '\t'; break;
      case 'z': out[used++] = '\x1a'; break;
      case 'x': {
        // Missing digits are reported; what digits there are still make the byte.
        int value = 0;
        size_t digits = 0;
        for (; digits < 2 && i + 1 + digits < length; digits++) {
          int v = HexValue(in[i + 1 + digits]);
          if (v < 0) break;
          value = value * 16 + v;
        }
        bool d0 = i + 1 < length && HexValue(in[i + 1]) >= 0;
        bool d1 = i + 2 < length && HexValue(in[i + 2]) >= 0;
        if (faults && !d0) faults->Fault(TABLEFAULT_HEX_DIGIT_1);
        if (faults && !d1) faults->Fault(TABLEFAULT_HEX_DIGIT_2);
        out[used++] = (char)value;
        i += digits;
        break;
      }
      default:
        if (keep) {
          out[used++] = '\\';
        } else if (faults) {
          faults->Fault(TABLEFAULT_UNKNOWN_ESCAPE);
        }
        out[used++] = e;
    }
  }
  return used;
}

size_t TableFromBase64(const char* in, size_t length, char* out) {
  const signed char* table = Base64Table();
  size_t used = 0;
  signed char v[4] = {0, 0, 0, 0};
  int have = 0;
  for (size_t i = 0; i < length; i++) {
    signed char c = table[(unsigned char)in[i]];
    if (c == kSkip) continue;
    bool pad = c == kPadding;
    v[have++] = c;
    // "=" also stands for the position behind it.
    if (pad && have < 4) v[have++] = kPadding;
    if (have < 4 && !pad) continue;
    // A group needs two real values for its first byte; "=" any earlier is malformed.
    if (v[0] >= 0 && v[1] >= 0) {
      out[used++] = (char)(v[0] << 2 | v[1] >> 4);
      if (v[2] >= 0) out[used++] = (char)((v[1] & 15) << 4 | v[2] >> 2);
      if (v[2] >= 0 && v[3] >= 0) out[used++] = (char)((v[2] & 3) << 6 | v[3]);
    }
    have = 0;
    if (pad) break;
  }
  return used;
}

size_t TableDecodeValue(const char* in, size_t length, char* out, TABLEFAULTSINK* faults) {
  if (length >= 5 && memcmp(in, "={{", 3) == 0 && memcmp(in + length - 2, "}}", 2) == 0)
    return TableFromBase64(in + 3, length - 5, out);
  return TableUnescape(in, length, false, out, faults);
}

void TableRead(const char* text, size_t length, TABLEVISITOR& visitor) {
  const char* p = text;
  const char* end = p ? p + length : p;
  int number = 0;
  while (p && p < end) {
    const char* eol = static_cast<const char*>(memchr(p, '\n', end - p));
    const char* next = eol ? eol + 1 : end;
    size_t len = (size_t)((eol ? eol : end) - p);
    if (len > 0 && p[len - 1] == '\r') len--;
    const char* line = p;
    p = next;
    number++;
    if (len == 0 || StartsWithI(line, len, "//")) continue;
    if (line[0] == '#') {
      if (StartsWithI(line, len, "#Handle=")) {
        visitor.Handle(number, line + 8, len - 8);
      } else if (StartsWithI(line, len, "#Key=")) {
        visitor.Key(number, line + 5, len - 5);
      }
      continue;
    }
    const char* eq = static_cast<const char*>(memchr(line, '=', len));
    if (!eq) {
      visitor.Fault(number, TABLEFAULT_NO_EQUALS, line, len);
      continue;
    }
    if (memchr(line, '\0', len)) visitor.Fault(number, TABLEFAULT_NUL_BYTE, line, len);
    if (len > kTableMaxLine) visitor.Fault(number, TABLEFAULT_LONG_LINE, line, len);
    size_t nameLen = (size_t)(eq - line);
    visitor.Pair(number, line, nameLen, eq + 1, len - nameLen - 1);
  }
}
