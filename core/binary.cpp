#include "core/binary.h"

#include <cctype>

#include "frame/oxlan.h"

STRING BINARY::Unescape(bool keep) const {
  STRING out;
  if (!Buffer) return out;
  out.Make(0, "");
  for (int i = 0; i < StrLen; i++) {
    char c = Buffer[i];
    if (c != '\\' || i + 1 >= StrLen) {
      out.Append(c);
      continue;
    }
    char e = Buffer[++i];
    switch (e) {
      case '0': out.Append('\0'); break;
      case '\\': out.Append('\\'); break;
      case 'n': out.Append('\n'); break;
      case 'r': out.Append('\r'); break;
      case 't': out.Append('\t'); break;
      case 'z': out.Append('\x1a'); break;
      case 'x': {
        const char* xdigit = Buffer + i + 1;
        int avail = StrLen - i - 1;
        bool d0 = avail >= 1 && isxdigit((unsigned char)xdigit[0]);
        bool d1 = avail >= 2 && isxdigit((unsigned char)xdigit[1]);
        ASSERT_TEXT(d0, "isxdigit(xdigit[0])", "%s", Buffer);
        ASSERT_TEXT(d1, "isxdigit(xdigit[1])", "%s", Buffer);
        int value = 0, used = 0;
        for (; used < 2 && used < avail && isxdigit((unsigned char)xdigit[used]); used++) {
          int ch = tolower((unsigned char)xdigit[used]);
          value = value * 16 + (ch <= '9' ? ch - '0' : ch - 'a' + 10);
        }
        out.Append((char)value);
        i += used;
        break;
      }
      default:
        if (keep) {
          out.Append('\\');
        } else {
          ASSERT_TEXT(false, "FALSE", "%s", Buffer);
        }
        out.Append(e);
    }
  }
  return out;
}
