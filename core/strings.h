// STRING: the one 8-bit text type of the library, with a null state distinct from empty,
// block-wise growth from a recycling pool, and the search, split, replace and format operations.
#pragma once

#include <cstdarg>
#include <cstddef>

typedef int STRING_SIZE_T;

#define STRINGFLAG_DYNABLOCK 0x2
#define STRINGFLAG_WIDE 0x10

// Token flags: any low 16 bits give the rest of the text from the field on; this bit turns
// a missing field into an empty text instead of a null one.
#define TOKEN_REST 0x1
#define TOKEN_NOTNULL 0x10000

#if defined(__GNUC__)
#define OXLAN_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define OXLAN_PRINTF(f, a)
#endif

class STRING {
 public:
  char* Buffer;
  STRING_SIZE_T StrLen;
  int BufLen;
  int BlockSize;
  unsigned Flags;
  int CodePage;

  STRING();
  STRING(const char* text, int codePage = 1252);
  explicit STRING(int number);
  STRING(const char* text, int length, int blockSize);
  STRING(const STRING& other);
  // The copy form that forces the text's code page (used where text is re-labelled).
  STRING(const STRING& other, int codePage);
  STRING(STRING&& other) noexcept;
  ~STRING();

  STRING& operator=(const STRING& other);
  STRING& operator=(STRING&& other) noexcept;
  STRING& operator=(const char* text);

  void Clear();
  // Makes room for `length` bytes (plus terminator) and copies `data` when given.
  void Make(STRING_SIZE_T length, const void* data = nullptr);
  void MakeNotNull();
  void DefaultIfNull(const char* text);

  bool IsNull() const { return Buffer == nullptr; }
  bool IsEmpty() const { return Buffer == nullptr || StrLen <= 0; }
  bool HasText() const { return !IsEmpty(); }
  STRING_SIZE_T Length() const { return StrLen; }
  // The text, or null for the null string.
  const char* Text() const { return Buffer; }
  // The text, or "<NULL>" for the null string: for log lines and messages.
  const char* Safe() const { return Buffer ? Buffer : "<NULL>"; }

  char& At(STRING_SIZE_T i);
  char At(STRING_SIZE_T i) const;
  char* Ptr(STRING_SIZE_T i);
  const char* Ptr(STRING_SIZE_T i) const;

  int ToInt() const;
  double ToDouble() const;

  STRING& Append(const char* text, STRING_SIZE_T length = -1);
  STRING& Append(const STRING& other);
  STRING& Append(char ch);
  void Truncate(STRING_SIZE_T newlength);
  STRING_SIZE_T DeleteLeft(STRING_SIZE_T howmany);
  STRING_SIZE_T DeleteRight(STRING_SIZE_T howmany);
  void Delete(STRING_SIZE_T howmany, STRING_SIZE_T pos);
  void InsertChars(STRING_SIZE_T howmany, STRING_SIZE_T pos, char ch);
  void Insert(const char* text, STRING_SIZE_T pos);
  void Replace(const char* from, const char* to, bool caseSensitive = true);
  void Trim(char how = 'B', const char* characters = " \t");
  void ToUpper();
  void ToLower();

  int Format(const char* fmt, ...) OXLAN_PRINTF(2, 3);
  int AppendFormat(const char* fmt, ...) OXLAN_PRINTF(2, 3);
  int FormatV(const char* fmt, va_list args);
  int AppendFormatV(const char* fmt, va_list args);

  int Pos(const char* text, STRING_SIZE_T start = 0) const;
  int iPos(const char* text, STRING_SIZE_T start = 0) const;
  bool Find(const char* text, int* pos = nullptr, STRING_SIZE_T start = 0) const;
  bool iFind(const char* text, int* pos = nullptr, STRING_SIZE_T start = 0) const;

  STRING Mid(STRING_SIZE_T pos, STRING_SIZE_T count = -1) const;
  STRING Left(STRING_SIZE_T n) const;
  STRING Right(STRING_SIZE_T n) const;
  STRING Token(int index, const char* separators = "|", int flags = 0) const;
  STRING Line(int index, int flags = 0) const;

  bool operator==(const STRING& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const STRING& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator<(const STRING& other) const;
  bool operator>(const STRING& other) const;

  // Substitute for a null text pointer according to OXLANFAILONNULL ("<NULL>" by default).
  static const char* NullText(const char* text, const char* tag);
  // Case-insensitive comparison folding only A-Z; null operands compare as "<NULL>".
  static int Compare(const char* a, const char* b);

  // Process end: frees the pooled blocks; later allocations bypass the pool.
  static void ShutdownPool();
  // Number of blocks currently on the pool's free list (for diagnostics and tests).
  static int PoolFreeCount();

 private:
  int TerminatorSize() const { return (Flags & STRINGFLAG_WIDE) ? 2 : 1; }
  void Init(int blockSize, int codePage);
  void CopyFrom(const STRING& other);
};

STRING operator||(const STRING& a, const char* b);
STRING operator||(const STRING& a, const STRING& b);
STRING operator||(const char* a, const STRING& b);
inline bool operator==(const char* a, const STRING& b) { return b == a; }
inline bool operator!=(const char* a, const STRING& b) { return !(b == a); }
