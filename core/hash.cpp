#include "core/hash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/binary.h"
#include "frame/oxlan.h"
#include "os/osys.h"

namespace {

bool StartsWithI(const char* text, int length, const char* prefix) {
  int n = (int)strlen(prefix);
  return length >= n && _strnicmp(text, prefix, n) == 0;
}

// A value as written in the file: "={{" Base64 "}}" carries any bytes, else escapes apply.
STRING DecodeValue(const char* text, int length) {
  BINARY raw(text, length);
  if (length >= 5 && memcmp(text, "={{", 3) == 0 && memcmp(text + length - 2, "}}", 2) == 0)
    return BINARY(raw.Mid(3, length - 5)).FromBase64();
  // Most values have no escape; decoding them character by character dominated large files.
  if (!memchr(text, '\\', length)) return STRING(text, length, 0);
  return raw.Unescape(false);
}

const char* NameText(const STRING* name) { return name && name->Buffer ? name->Buffer : ""; }

}  // namespace

HASHCOLUMN::HASHCOLUMN(const char* typeName) : STRINGARRAY(64) {
  snprintf(TypeName, sizeof TypeName, "%s", typeName);
}

// Item-wise operations would take the lock once per item; a table file has thousands of lines.
void HASHCOLUMN::Adopt(STRING** items, int count) {
  DYNARRAYLOCK lock(*this);
  for (int i = 0; i < ItemCount; i++) delete ppItems[i];
  ItemCount = 0;
  if (count > MaxItems) {
    // The same allocator as the array's own growth, so that its destructor frees it.
    STRING** grown = static_cast<STRING**>(calloc(count, sizeof(STRING*)));
    ASSERT_TEXT(grown, "this->ppItems", "%d", count);
    if (!grown) {
      for (int i = 0; i < count; i++) delete items[i];
      return;
    }
    free(ppItems);
    ppItems = grown;
    MaxItems = count;
  }
  if (count > 0) memcpy(ppItems, items, count * sizeof(STRING*));
  ItemCount = count;
}

void HASHCOLUMN::Detach(std::vector<STRING*>* items) {
  DYNARRAYLOCK lock(*this);
  items->insert(items->end(), ppItems, ppItems + ItemCount);
  for (int i = 0; i < ItemCount; i++) ppItems[i] = nullptr;
  ItemCount = 0;
}

void HASHCOLUMN::Reorder(const int* order) {
  DYNARRAYLOCK lock(*this);
  std::vector<STRING*> old(ppItems, ppItems + ItemCount);
  for (int i = 0; i < ItemCount; i++) ppItems[i] = old[order[i]];
}

HASH::HASH() : Handle(0), names("HASH-KEYS"), values("HASH-VALUES"), LockTable(false) {}

HASH::~HASH() {}

void HASH::Parse(const STRING& text) {
  Handle = 0;
  Key.Clear();
  std::vector<STRING*> newNames, newValues;
  const char* p = text.Buffer;
  const char* end = p ? p + text.StrLen : p;
  while (p && p < end) {
    const char* eol = static_cast<const char*>(memchr(p, '\n', end - p));
    const char* next = eol ? eol + 1 : end;
    int len = (int)((eol ? eol : end) - p);
    if (len > 0 && p[len - 1] == '\r') len--;
    const char* line = p;
    p = next;
    if (len == 0 || StartsWithI(line, len, "//")) continue;
    if (line[0] == '#') {
      if (StartsWithI(line, len, "#Handle=")) {
        Handle = STRING(line + 8, len - 8, 0).ToInt();
      } else if (StartsWithI(line, len, "#Key=")) {
        Key = DecodeValue(line + 5, len - 5);
      }
      continue;
    }
    const char* eq = static_cast<const char*>(memchr(line, '=', len));
    if (!eq) {
      ASSERT_TEXT(false, "item.Find(\"=\")", "%s", STRING(line, len, 0).Safe());
      continue;
    }
    int nameLen = (int)(eq - line);
    newNames.push_back(new STRING(line, nameLen, 0));
    newValues.push_back(new STRING(DecodeValue(eq + 1, len - nameLen - 1)));
  }
  names.Adopt(newNames.data(), (int)newNames.size());
  values.Adopt(newValues.data(), (int)newValues.size());
  Sort();
}

bool HASH::Load(const STRING& path) {
  Logit("HASH::Load %s\n", path.Safe());
  BINARY text;
  bool ok = text.Load(path, "r");
  if (ok) {
    STRING previousKey = Key;
    Parse(text);
    if (Key.IsNull()) Key = previousKey;
  }
  Logit("HASH::Load returns %d, %s\n", ok, OSYS::FormatError(OSYS_LASTERROR).Safe());
  return ok;
}

// A stable sort gives the order of exchanging neighbours until none is out of place.
void HASH::Sort() {
  DYNARRAYLOCK lockNames(names);
  DYNARRAYLOCK lockValues(values);
  int n = names.Count();
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return STRING::Compare(NameText(names.Held(a)), NameText(names.Held(b))) < 0;
  });
  names.Reorder(order.data());
  values.Reorder(order.data());
}

int HASH::LowerBound(const char* name) const {
  int lo = 0, hi = names.Count();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (STRING::Compare(NameText(names.Held(mid)), name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Every change of the table holds the names lock, so under it the values are reached directly.
STRING& HASH::Get(const char* name) {
  if (!name) name = "";
  DYNARRAYLOCK lock(names);
  int i = LowerBound(name);
  if (i < names.Count() && STRING::Compare(NameText(names.Held(i)), name) == 0)
    return *values.Held(i);
  ASSERT_TEXT(!LockTable, "!this->LockTable", "%s", name);
  names.Insert(i, STRING(name));
  values.Insert(i, STRING());
  return *values.Held(i);
}

bool HASH::Contains(const char* name) {
  if (!name) name = "";
  DYNARRAYLOCK lock(names);
  int i = LowerBound(name);
  return i < names.Count() && STRING::Compare(NameText(names.Held(i)), name) == 0;
}

bool HASH::Remove(const char* name) {
  if (!name) name = "";
  DYNARRAYLOCK lock(names);
  int i = LowerBound(name);
  if (i >= names.Count() || STRING::Compare(NameText(names.Held(i)), name) != 0) return false;
  names.DeleteItem(i);
  values.DeleteItem(i);
  return true;
}

STRINGARRAY HASH::Names() { return names; }

std::vector<HASHPAIR> HASH::Pairs() {
  DYNARRAYLOCK lock(names);
  std::vector<HASHPAIR> pairs((size_t)names.Count());
  for (int i = 0; i < names.Count(); i++) {
    pairs[(size_t)i].name = *names.Held(i);
    pairs[(size_t)i].value = *values.Held(i);
  }
  return pairs;
}

void HASH::Release(std::vector<STRING*>* outNames, std::vector<STRING*>* outValues) {
  DYNARRAYLOCK lock(names);
  names.Detach(outNames);
  values.Detach(outValues);
}

void HASH::Adopt(std::vector<STRING*>& newNames, std::vector<STRING*>& newValues) {
  DYNARRAYLOCK lock(names);
  names.Adopt(newNames.data(), (int)newNames.size());
  values.Adopt(newValues.data(), (int)newValues.size());
  newNames.clear();
  newValues.clear();
  Sort();
}
