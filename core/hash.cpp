#include "core/hash.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/binary.h"
#include "core/tablefile.h"
#include "frame/oxlan.h"
#include "os/osys.h"

namespace {

const char* NameText(const STRING* name) { return name && name->Buffer ? name->Buffer : ""; }

const int kProblemTextMax = 200;

// Collects the pairs of a table-file text; routes every fault to an assertion or the problems.
class HASHREADER : public TABLEVISITOR, TABLEFAULTSINK {
 public:
  explicit HASHREADER(std::vector<HASHPROBLEM>* problems) : problems(problems) {}

  void Pair(int number, const char* name, size_t nameLength, const char* value,
            size_t valueLength) override {
    names.push_back(new STRING(name, (int)nameLength, 0));
    values.push_back(new STRING(Decode(number, name, nameLength + 1 + valueLength, value,
                                       valueLength)));
  }
  void Handle(int, const char* text, size_t length) override {
    handle = STRING(text, (int)length, 0).ToInt();
  }
  void Key(int number, const char* value, size_t length) override {
    key = Decode(number, value - 5, length + 5, value, length);
  }
  void Fault(int number, TABLEFAULT fault, const char* text, size_t length) override {
    Report(number, fault, text, length, STRING(text, (int)length, 0).Safe());
  }

  std::vector<STRING*> names, values;
  int handle = 0;
  STRING key;

 private:
  STRING Decode(int number, const char* line, size_t lineLength, const char* value,
                size_t valueLength) {
    this->number = number;
    this->line = line;
    this->lineLength = lineLength;
    this->value = value;
    this->valueLength = valueLength;
    STRING out;
    out.Make((STRING_SIZE_T)valueLength, nullptr);
    out.Truncate((STRING_SIZE_T)TableDecodeValue(value, valueLength, out.Buffer, this));
    return out;
  }
  // An escape fault of the value being decoded; the assertion shows the value as written.
  void Fault(TABLEFAULT fault) override {
    Report(number, fault, line, lineLength, STRING(value, (int)valueLength, 0).Safe());
  }

  void Report(int number, TABLEFAULT fault, const char* text, size_t length, const char* info) {
    const char* condition = TableFaultCondition(fault);
    if (!problems) {
      // Faults that never raised an assertion here (NUL byte, long line) stay silent.
      if (fault != TABLEFAULT_NUL_BYTE && fault != TABLEFAULT_LONG_LINE)
        ASSERT_TEXT(false, condition, "%s", info);
      return;
    }
    Assert(0, condition, __FILE__, __LINE__, ASSERTINFO("%s", info).Text(), 1);
    if (!problems->empty() && problems->back().Line == number) return;
    int shown = length > (size_t)kProblemTextMax ? kProblemTextMax : (int)length;
    problems->push_back({number, STRING(TableFaultReason(fault)), STRING(text, shown, 0)});
  }

  std::vector<HASHPROBLEM>* problems;
  int number = 0;
  const char* line = nullptr;
  size_t lineLength = 0;
  const char* value = nullptr;
  size_t valueLength = 0;
};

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

void HASHCOLUMN::Reorder(const int* order) {
  DYNARRAYLOCK lock(*this);
  std::vector<STRING*> old(ppItems, ppItems + ItemCount);
  for (int i = 0; i < ItemCount; i++) ppItems[i] = old[order[i]];
}

HASH::HASH() : Handle(0), names("HASH-KEYS"), values("HASH-VALUES"), LockTable(false) {}

HASH::~HASH() {}

void HASH::Parse(const STRING& text, std::vector<HASHPROBLEM>* problems) {
  HASHREADER reader(problems);
  TableRead(text.Buffer, text.Buffer ? (size_t)text.StrLen : 0, reader);
  Handle = reader.handle;
  Key = reader.key;
  names.Adopt(reader.names.data(), (int)reader.names.size());
  values.Adopt(reader.values.data(), (int)reader.values.size());
  Sort();
}

bool HASH::Load(const STRING& path, std::vector<HASHPROBLEM>* problems) {
  Logit("HASH::Load %s\n", path.Safe());
  BINARY text;
  bool ok = text.Load(path, "r");
  if (ok) {
    STRING previousKey = Key;
    Parse(text, problems);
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
