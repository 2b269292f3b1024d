#include "core/stringarray.h"

#include <cstdio>
#include <cstring>

#include "core/binary.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"

STRINGARRAY::STRINGARRAY(int initialCapacity) : DYNARRAY(initialCapacity, 64, "STRINGARRAY") {}

STRINGARRAY::STRINGARRAY(const STRING& source, const char* separators, int initialCapacity)
    : DYNARRAY(initialCapacity, 64, "STRINGARRAY") {
  Logit("STRINGARRAY::STRINGARRAY source= %s, token= %s\n", source.Safe(),
        separators ? separators : "<NULL>");
  if (!source.Buffer) return;
  const char* seps = separators ? separators : "";
  int start = 0;
  for (int i = 0; i <= source.StrLen; i++) {
    if (i == source.StrLen || (source.Buffer[i] && strchr(seps, source.Buffer[i]))) {
      Add(STRING(source.Buffer + start, i - start, 0));
      start = i + 1;
    }
  }
}

int STRINGARRAY::Compare(const STRING* a, const STRING* b, int flags) {
  if (flags & 0x1) return a->ToInt() - b->ToInt();
  const char* pa = STRING::NullText(a->Buffer, "stricmp p1");
  const char* pb = STRING::NullText(b->Buffer, "stricmp p2");
  if (!pa) pa = "";
  if (!pb) pb = "";
  if (flags & 0x10) return STRING::Compare(pa, pb);
  return strcmp(pa, pb);
}

int STRINGARRAY::Load(const STRING& path, bool unescape) {
  FILENAME name(path);
  Logit("STRINGARRAY::Load %s (%d bytes)\n", name.Safe(), (int)name.GetSize());
  int count = 0;
  FILE* f = FILENAME::fsopen(name, "r", 0);
  if (f) {
    char piece[32768];
    STRING line;
    bool pending = false;
    while (fgets(piece, sizeof piece, f)) {
      int n = (int)strlen(piece);
      line.Append(piece, n);
      pending = true;
      if (n > 0 && piece[n - 1] == '\n') {
        line.Truncate(line.StrLen - 1);
        Add(unescape ? BINARY(line).Unescape(false) : line);
        count++;
        line.Truncate(0);
        pending = false;
      }
    }
    if (pending && line.HasText()) {
      Add(unescape ? BINARY(line).Unescape(false) : line);
      count++;
    }
    fclose(f);
  }
  Logit("STRINGARRAY::Load returns %d, %s\n", count, OSYS::FormatError(OSYS_LASTERROR).Safe());
  return count;
}
