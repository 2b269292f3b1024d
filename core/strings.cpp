#include "core/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "os/syncobjects.h"

namespace {

// Recycling pool for the most common buffer size; only exactly 96-byte blocks go through it.
const int kPoolBlock = 96;
const int kPoolSlots = 127;

struct BlockPool {
  void* free[kPoolSlots];
  int count = 0;
  CRITSECT* guard = nullptr;
  bool shutDown = false;
};

BlockPool& Pool() {
  // Never destroyed: strings of static lifetime free their buffers after the pool is gone.
  static BlockPool* pool = new BlockPool();
  return *pool;
}

// The guard is made on first use; creation races only before any second thread exists.
CRITSECT* PoolGuard(BlockPool& pool) {
  if (!pool.guard && !pool.shutDown) pool.guard = new CRITSECT();
  return pool.guard;
}

char* PoolAlloc(int size) {
  BlockPool& pool = Pool();
  if (size == kPoolBlock && !pool.shutDown) {
    CRITSECT* guard = PoolGuard(pool);
    void* block = nullptr;
    guard->Enter();
    if (pool.count > 0) block = pool.free[--pool.count];
    guard->Leave();
    if (block) {
      memset(block, 0, size);
      return static_cast<char*>(block);
    }
  }
  return static_cast<char*>(calloc(1, size));
}

void PoolFree(char* block, int size) {
  if (!block) return;
  BlockPool& pool = Pool();
  if (size == kPoolBlock && !pool.shutDown) {
    CRITSECT* guard = PoolGuard(pool);
    bool kept = false;
    guard->Enter();
    if (pool.count < kPoolSlots) {
      pool.free[pool.count++] = block;
      kept = true;
    }
    guard->Leave();
    if (kept) return;
  }
  free(block);
}

// Readable and writable stand-in for out-of-range characters: reads give 0, writes are lost.
char gZeroByte;

int UpperAscii(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
int LowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int FindAt(const char* hay, int hayLen, int start, const char* needle, bool fold) {
  int n = (int)strlen(needle);
  for (int i = start; i + n <= hayLen; i++) {
    int k = 0;
    if (fold) {
      while (k < n && UpperAscii((unsigned char)hay[i + k]) == UpperAscii((unsigned char)needle[k]))
        k++;
    } else {
      while (k < n && hay[i + k] == needle[k]) k++;
    }
    if (k == n) return i;
  }
  return -1;
}

}  // namespace

const char* STRING::NullText(const char* text, const char* tag) {
  if (text) return text;
  const char* env = getenv("OXLANFAILONNULL");
  int mode = env ? atoi(env) : 0;
  const char* result = (mode & 1) ? nullptr : "<NULL>";
  if (mode & 2) {
    const char* p = result;
    ASSERT_INFO(p!=NULL, "%s", tag ? tag : "<none>");
  }
  return result;
}

int STRING::Compare(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  for (;; p++, q++) {
    int c1 = LowerAscii(*p), c2 = LowerAscii(*q);
    if (c1 != c2) return c1 - c2;
    if (!c1) return 0;
  }
}

void STRING::ShutdownPool() {
  BlockPool& pool = Pool();
  if (pool.shutDown) return;
  CRITSECT* guard = pool.guard;
  if (guard) guard->Enter();
  pool.shutDown = true;
  for (int i = 0; i < pool.count; i++) free(pool.free[i]);
  pool.count = 0;
  pool.guard = nullptr;
  if (guard) {
    guard->Leave();
    delete guard;
  }
}

int STRING::PoolFreeCount() {
  BlockPool& pool = Pool();
  if (pool.shutDown) return 0;
  CRITSECT* guard = PoolGuard(pool);
  guard->Enter();
  int n = pool.count;
  guard->Leave();
  return n;
}

void STRING::Init(int blockSize, int codePage) {
  Buffer = nullptr;
  StrLen = 0;
  BufLen = 0;
  BlockSize = blockSize;
  Flags = 0;
  CodePage = codePage;
}

STRING::STRING() { Init(96, 1252); }

STRING::STRING(const char* text, int codePage) {
  Init(96, codePage);
  if (text) Make((STRING_SIZE_T)strlen(text), text);
}

STRING::STRING(int number) {
  Init(16, 1252);
  char buf[16];
  int n = snprintf(buf, sizeof buf, "%d", number);
  Make(n, buf);
}

STRING::STRING(const char* text, int length, int blockSize) {
  Init(blockSize <= 0 ? 96 : blockSize, 1252);
  if (text && length >= 0) Make(length, text);
}

void STRING::CopyFrom(const STRING& other) {
  BlockSize = other.BlockSize;
  Flags = other.Flags;
  CodePage = other.CodePage;
  if (other.Buffer) Make(other.StrLen, other.Buffer);
}

STRING::STRING(const STRING& other) {
  Init(other.BlockSize, other.CodePage);
  CopyFrom(other);
}

STRING::STRING(const STRING& other, int codePage) {
  Init(other.BlockSize, codePage);
  CopyFrom(other);
  CodePage = codePage;
}

STRING::STRING(STRING&& other) noexcept {
  Buffer = other.Buffer;
  StrLen = other.StrLen;
  BufLen = other.BufLen;
  BlockSize = other.BlockSize;
  Flags = other.Flags;
  CodePage = other.CodePage;
  other.Buffer = nullptr;
  other.StrLen = 0;
  other.BufLen = 0;
}

STRING::~STRING() { PoolFree(Buffer, BufLen); }

STRING& STRING::operator=(const STRING& other) {
  if (this == &other) return *this;
  if (!other.Buffer) {
    Clear();
    BlockSize = other.BlockSize;
    Flags = other.Flags;
    CodePage = other.CodePage;
    return *this;
  }
  // The terminator size may change with the flags: drop the old buffer first when it does.
  if ((Flags & STRINGFLAG_WIDE) != (other.Flags & STRINGFLAG_WIDE)) Clear();
  BlockSize = other.BlockSize;
  Flags = other.Flags;
  CodePage = other.CodePage;
  Make(other.StrLen, other.Buffer);
  return *this;
}

STRING& STRING::operator=(STRING&& other) noexcept {
  if (this == &other) return *this;
  PoolFree(Buffer, BufLen);
  Buffer = other.Buffer;
  StrLen = other.StrLen;
  BufLen = other.BufLen;
  BlockSize = other.BlockSize;
  Flags = other.Flags;
  CodePage = other.CodePage;
  other.Buffer = nullptr;
  other.StrLen = 0;
  other.BufLen = 0;
  return *this;
}

STRING& STRING::operator=(const char* text) {
  if (!text)
    Clear();
  else
    Make((STRING_SIZE_T)strlen(text), text);
  return *this;
}

void STRING::Clear() {
  PoolFree(Buffer, BufLen);
  Buffer = nullptr;
  StrLen = 0;
  BufLen = 0;
}

void STRING::Make(STRING_SIZE_T length, const void* data) {
  if (BlockSize <= 0) BlockSize = 96;
  if (length < 0) return;
  int extra = TerminatorSize();
  if (BufLen < length + extra) {
    int block = BlockSize;
    long long want = (long long)block * ((length + extra) / block + 1);
    char* buffer = want <= 0x7fffffff ? PoolAlloc((int)want) : nullptr;
    ASSERT(buffer);
    if (!buffer) return;
    int newSize = (int)want;
    if (Buffer) {
      memcpy(buffer, Buffer, newSize < StrLen ? newSize : StrLen);
      // The old buffer may hold the data being copied in (a string made from itself).
      if (data && (const char*)data >= Buffer && (const char*)data < Buffer + BufLen)
        data = buffer + ((const char*)data - Buffer);
      PoolFree(Buffer, BufLen);
    }
    Buffer = buffer;
    BufLen = newSize;
    if (Flags & STRINGFLAG_DYNABLOCK) {
      int before = BlockSize;
      if (BlockSize < newSize / 2) BlockSize = newSize / 2;
      if (BlockSize >= 0x200000)
        BlockSize = 0x200000;
      else if (BlockSize >= 4096)
        BlockSize = (BlockSize + 1023) / 1024 * 1024;
      if (BlockSize != before) Logit("STRING::Make STRINGFLAG_DYNABLOCK new blocksize %d\n", BlockSize);
    } else if (newSize > 32768) {
      Flags |= STRINGFLAG_DYNABLOCK;
      if (BlockSize < 32768) {
        BlockSize = 32768;
        Logit("STRING::Make Upgrade String to STRINGFLAG_DYNABLOCK\n");
      }
    } else if (newSize >= 8192) {
      if (BlockSize < 4096) BlockSize = 4096;
    } else if (newSize >= 4096) {
      if (BlockSize < 2048) BlockSize = 2048;
    } else if (newSize >= 1024) {
      if (BlockSize < 1024) BlockSize = 1024;
    }
  }
  if (data) {
    int l = length;
    ASSERT(this->BufLen>=(l+extra));
    memmove(Buffer, data, length);
    memset(Buffer + length, 0, extra);
    if (StrLen > length) memset(Buffer + length, 0, StrLen - length + (extra - 1));
  }
  StrLen = length;
}

void STRING::MakeNotNull() {
  if (!Buffer) Make(0, "");
}

void STRING::DefaultIfNull(const char* text) {
  if (!Buffer && text) *this = text;
}

char& STRING::At(STRING_SIZE_T i) {
  ASSERT_INFO(i>=0 && i<this->StrLen, "i= %d, len= %d, buf= %s", i, StrLen, Safe());
  if (!(i >= 0 && i < StrLen)) {
    gZeroByte = 0;
    return gZeroByte;
  }
  return Buffer[i];
}

char STRING::At(STRING_SIZE_T i) const { return const_cast<STRING*>(this)->At(i); }

char* STRING::Ptr(STRING_SIZE_T i) {
  if (!(i >= 0 && i <= StrLen && Buffer)) {
    ASSERT_INFO(i>=0 && i<=this->StrLen, "i= %d, len= %d, buf= %s", i, StrLen, Safe());
    gZeroByte = 0;
    return &gZeroByte;
  }
  return Buffer + i;
}

const char* STRING::Ptr(STRING_SIZE_T i) const { return const_cast<STRING*>(this)->Ptr(i); }

int STRING::ToInt() const {
  const char* p = NullText(Buffer, "atoi");
  return p ? atoi(p) : 0;
}

double STRING::ToDouble() const {
  const char* p = NullText(Buffer, "atof");
  return p ? atof(p) : 0.0;
}

STRING& STRING::Append(const char* text, STRING_SIZE_T length) {
  if (length == -1) {
    text = NullText(text, "STRING::Append op1");
    if (!text) text = "";
    length = (STRING_SIZE_T)strlen(text);
  }
  if (!text || length < 0) return *this;
  STRING_SIZE_T old = Buffer ? StrLen : 0;
  // Appending a part of ourselves: the buffer may move while growing.
  STRING copy;
  if (Buffer && text >= Buffer && text < Buffer + BufLen) {
    copy.Make(length, text);
    text = copy.Buffer;
  }
  Make(old + length, nullptr);
  if (!Buffer || StrLen != old + length) return *this;
  memcpy(Buffer + old, text, length);
  memset(Buffer + StrLen, 0, TerminatorSize());
  return *this;
}

STRING& STRING::Append(const STRING& other) {
  if (!other.Buffer) return *this;
  return Append(other.Buffer, other.StrLen);
}

STRING& STRING::Append(char ch) { return Append(&ch, 1); }

void STRING::Truncate(STRING_SIZE_T newlength) {
  ASSERT(newlength>=0);
  if (newlength < 0 || !Buffer || newlength >= StrLen) return;
  memset(Buffer + newlength, 0, StrLen - newlength);
  StrLen = newlength;
}

STRING_SIZE_T STRING::DeleteLeft(STRING_SIZE_T howmany) {
  ASSERT(howmany>=0);
  if (howmany < 0 || !Buffer) return StrLen;
  if (howmany >= StrLen) {
    Truncate(0);
    return 0;
  }
  memmove(Buffer, Buffer + howmany, StrLen - howmany);
  Truncate(StrLen - howmany);
  return StrLen;
}

STRING_SIZE_T STRING::DeleteRight(STRING_SIZE_T howmany) {
  ASSERT(howmany>=0);
  if (howmany < 0 || !Buffer) return StrLen;
  Truncate(howmany >= StrLen ? 0 : StrLen - howmany);
  return StrLen;
}

void STRING::Delete(STRING_SIZE_T howmany, STRING_SIZE_T pos) {
  ASSERT(howmany>=0);
  if (howmany < 0 || !Buffer) return;
  if (howmany == 0 || pos < 0 || pos >= StrLen) return;
  if ((long long)pos + howmany >= StrLen) {
    Truncate(pos);
    return;
  }
  memmove(Buffer + pos, Buffer + pos + howmany, StrLen - pos - howmany);
  Truncate(StrLen - howmany);
}

void STRING::InsertChars(STRING_SIZE_T howmany, STRING_SIZE_T pos, char ch) {
  ASSERT(howmany>=0);
  if (howmany <= 0 || !Buffer || pos < 0 || pos >= StrLen) return;
  STRING_SIZE_T old = StrLen;
  Make(old + howmany, nullptr);
  if (StrLen != old + howmany) return;
  memmove(Buffer + pos + howmany, Buffer + pos, old - pos);
  memset(Buffer + pos, ch, howmany);
  memset(Buffer + StrLen, 0, TerminatorSize());
}

void STRING::Insert(const char* text, STRING_SIZE_T pos) {
  if (!text) return;
  bool inside = Buffer && text >= Buffer && text < Buffer + BufLen;
  ASSERT_TEXT(!inside, "text!=this->Buffer", "pos= %d", pos);
  if (inside) return;
  STRING_SIZE_T old = Buffer ? StrLen : 0;
  if (pos == old) {
    Append(text);
    return;
  }
  if (pos < 0 || pos > old) return;
  STRING_SIZE_T n = (STRING_SIZE_T)strlen(text);
  Make(old + n, nullptr);
  if (StrLen != old + n) return;
  memmove(Buffer + pos + n, Buffer + pos, old - pos);
  memcpy(Buffer + pos, text, n);
  memset(Buffer + StrLen, 0, TerminatorSize());
}

void STRING::Replace(const char* from, const char* to, bool caseSensitive) {
  if (!from || !*from || !Buffer) return;
  if (!to) to = "";
  if (strcmp(from, to) == 0) return;
  STRING fromCopy(from), toCopy(to);  // either may point into our own buffer
  int lf = fromCopy.StrLen, lt = toCopy.StrLen;
  int pos = 0;
  for (;;) {
    pos = caseSensitive ? Pos(fromCopy.Buffer, pos) : iPos(fromCopy.Buffer, pos);
    if (pos < 0) break;
    int diff = lt - lf;
    if (StrLen + diff + TerminatorSize() > BufLen) {
      STRING_SIZE_T len = StrLen;
      Make(StrLen + diff, nullptr);  // capacity only
      StrLen = len;
    }
    memmove(Buffer + pos + lt, Buffer + pos + lf, StrLen - pos - lf + 1);
    StrLen += diff;
    memcpy(Buffer + pos, toCopy.Buffer, lt);
    if (diff < 0) memset(Buffer + StrLen, 0, -diff);
    pos += lt;
  }
}

void STRING::Trim(char how, const char* characters) {
  char h = (char)UpperAscii((unsigned char)how);
  bool valid = h == 'L' || h == 'R' || h == 'B';
  ASSERT_TEXT(valid, "how=='L' || how=='R' || how=='B'", "how= %c", how);
  if (!valid) return;
  if (!Buffer || !characters) return;
  if (h == 'L' || h == 'B') {
    int n = 0;
    while (n < StrLen && Buffer[n] && strchr(characters, Buffer[n])) n++;
    if (n) DeleteLeft(n);
  }
  if (h == 'R' || h == 'B') {
    int n = StrLen;
    while (n > 0 && Buffer[n - 1] && strchr(characters, Buffer[n - 1])) n--;
    Truncate(n);
  }
}

void STRING::ToUpper() {
  if (!Buffer) {
    NullText(Buffer, "ToUpper");
    return;
  }
  for (int i = 0; i < StrLen; i++) Buffer[i] = (char)UpperAscii((unsigned char)Buffer[i]);
}

void STRING::ToLower() {
  if (!Buffer) {
    NullText(Buffer, "ToLower");
    return;
  }
  for (int i = 0; i < StrLen; i++) Buffer[i] = (char)LowerAscii((unsigned char)Buffer[i]);
}

namespace {
// Formats into the 8192-byte work area; the arguments may point into the target string.
int FormatInto(STRING& target, bool append, const char* fmt, va_list args) {
  char buf[8192];
  int rc = vsnprintf(buf, sizeof buf, fmt ? fmt : "", args);
  ASSERT_TEXT(rc >= 0 && rc < (int)sizeof(buf), "rc>=0 && rc<sizeof(buf)-1", "rc= %d", rc);
  int n = rc < 0 ? 0 : (rc < (int)sizeof buf ? rc : (int)sizeof buf - 1);
  if (append)
    target.Append(buf, n);
  else
    target.Make(n, buf);
  return rc;
}
}  // namespace

int STRING::FormatV(const char* fmt, va_list args) { return FormatInto(*this, false, fmt, args); }

int STRING::AppendFormatV(const char* fmt, va_list args) {
  return FormatInto(*this, true, fmt, args);
}

int STRING::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int rc = FormatV(fmt, args);
  va_end(args);
  return rc;
}

int STRING::AppendFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int rc = AppendFormatV(fmt, args);
  va_end(args);
  return rc;
}

int STRING::Pos(const char* text, STRING_SIZE_T start) const {
  const char* hay = NullText(Buffer, "Pos Buffer");
  const char* needle = NullText(text, "Pos str");
  if (!hay || !needle || start < 0 || start >= StrLen) return -1;
  return FindAt(hay, (int)strlen(hay), start, needle, false);
}

int STRING::iPos(const char* text, STRING_SIZE_T start) const {
  const char* hay = NullText(Buffer, "iPos Buffer");
  const char* needle = NullText(text, "iPos str");
  if (!hay || !needle || start < 0 || start >= StrLen) return -1;
  return FindAt(hay, (int)strlen(hay), start, needle, true);
}

bool STRING::Find(const char* text, int* pos, STRING_SIZE_T start) const {
  int p = Pos(text, start);
  if (pos) *pos = p;
  return p >= 0;
}

bool STRING::iFind(const char* text, int* pos, STRING_SIZE_T start) const {
  int p = iPos(text, start);
  if (pos) *pos = p;
  return p >= 0;
}

STRING STRING::Mid(STRING_SIZE_T pos, STRING_SIZE_T count) const {
  STRING result;
  if (pos < 0) pos = 0;
  if (!Buffer || pos >= StrLen) {
    result.MakeNotNull();
    return result;
  }
  if (count < 0 || (long long)pos + count > StrLen) count = StrLen - pos;
  result.Make(count, Buffer + pos);
  return result;
}

STRING STRING::Left(STRING_SIZE_T n) const { return Mid(0, n); }

STRING STRING::Right(STRING_SIZE_T n) const {
  if (n < 0) n = 0;
  STRING_SIZE_T start = StrLen - n;
  return Mid(start < 0 ? 0 : start, n);
}

STRING STRING::Token(int index, const char* separators, int flags) const {
  STRING result;
  if (Buffer && separators) {
    const char* p = Buffer;
    const char* end = Buffer + strlen(Buffer);
    bool found = true;
    for (int i = 0; i < index; i++) {
      const char* s = p + strcspn(p, separators);
      if (s >= end) {
        found = false;
        break;
      }
      p = s + 1;
    }
    if (found && index >= 0) {
      const char* e = (flags & 0xFFFF) ? end : p + strcspn(p, separators);
      result.Make((STRING_SIZE_T)(e - p), p);
    }
  }
  if ((flags & TOKEN_NOTNULL) && !result.Buffer) result.MakeNotNull();
  return result;
}

STRING STRING::Line(int index, int flags) const { return Token(index, "\n", flags); }

bool STRING::operator==(const STRING& other) const {
  if (!Buffer || !other.Buffer) return !Buffer && !other.Buffer;
  return Compare(Buffer, other.Buffer) == 0;
}

bool STRING::operator==(const char* text) const {
  if (!Buffer || !text) return !Buffer && !text;
  return Compare(Buffer, text) == 0;
}

bool STRING::operator<(const STRING& other) const {
  const char* a = NullText(Buffer, "stricmp p1");
  const char* b = NullText(other.Buffer, "stricmp p2");
  return Compare(a ? a : "", b ? b : "") < 0;
}

bool STRING::operator>(const STRING& other) const {
  const char* a = NullText(Buffer, "stricmp p1");
  const char* b = NullText(other.Buffer, "stricmp p2");
  return Compare(a ? a : "", b ? b : "") > 0;
}

STRING operator||(const STRING& a, const char* b) {
  STRING result(a);
  result.MakeNotNull();
  const char* t = STRING::NullText(b, "STR::op2||");
  if (t) result.Append(t);
  return result;
}

STRING operator||(const STRING& a, const STRING& b) {
  STRING result(a);
  result.MakeNotNull();
  result.Append(b);
  return result;
}

STRING operator||(const char* a, const STRING& b) {
  STRING result(STRING::NullText(a, "STR::op1||"));
  result.MakeNotNull();
  result.Append(b);
  return result;
}
