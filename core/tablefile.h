// The name=value table-file format as plain byte work: lines, comments, "#Handle=" and "#Key=",
// value decoding (Base64, backslash escapes) and the faults a reader meets. No platform calls.
#pragma once

#include <cstddef>

// What makes a line (or a value in it) unreadable for the loader.
enum TABLEFAULT {
  TABLEFAULT_NO_EQUALS,       // neither empty, comment, "#" line nor name=value
  TABLEFAULT_HEX_DIGIT_1,     // "\x" without a hexadecimal digit behind it
  TABLEFAULT_HEX_DIGIT_2,     // "\x" with only one hexadecimal digit
  TABLEFAULT_UNKNOWN_ESCAPE,  // a backslash before a character that names no escape
  TABLEFAULT_NUL_BYTE,        // a NUL byte: every text of the program ends there
  TABLEFAULT_LONG_LINE,       // longer than kTableMaxLine: formatted texts are cut there
};

// The longest pair line read whole; texts are formatted in 8192-byte work areas.
const size_t kTableMaxLine = 8191;

// The condition text of the assertion the loader raises for `fault`.
const char* TableFaultCondition(TABLEFAULT fault);
// The fault in words, for makers and administrators.
const char* TableFaultReason(TABLEFAULT fault);

// Receives the faults met while decoding a value.
class TABLEFAULTSINK {
 public:
  virtual void Fault(TABLEFAULT fault) = 0;

 protected:
  ~TABLEFAULTSINK() = default;
};

// Decodes \0 \\ \n \r \t \z and \xHH into `out` (room for `length` bytes); returns the bytes
// written. Other escapes keep their backslash with `keep`, else lose it and are reported.
size_t TableUnescape(const char* in, size_t length, bool keep, char* out, TABLEFAULTSINK* faults);
// Decodes Base64 into `out` (room for `length` bytes): characters outside the alphabet are
// skipped, "=" ends the text, an incomplete group gives nothing. Returns the bytes written.
size_t TableFromBase64(const char* in, size_t length, char* out);
// A value as written in the file: "={{" Base64 "}}" carries any bytes, else escapes apply.
size_t TableDecodeValue(const char* in, size_t length, char* out, TABLEFAULTSINK* faults);

// Receives the lines of a table-file text as TableRead classifies them; `line` counts from 1.
class TABLEVISITOR {
 public:
  // A name=value line, split at its first "="; the value is still as written.
  virtual void Pair(int line, const char* name, size_t nameLength, const char* value,
                    size_t valueLength) = 0;
  // "#Handle=" (digits as written) and "#Key=" (value as written) lines.
  virtual void Handle(int line, const char* text, size_t length) = 0;
  virtual void Key(int line, const char* value, size_t length) = 0;
  // A line fault (no "=", NUL byte, over-long); a NUL or long pair line still comes as Pair.
  virtual void Fault(int line, TABLEFAULT fault, const char* text, size_t length) = 0;

 protected:
  ~TABLEVISITOR() = default;
};

// Splits the text at line feeds (a carriage return before one is dropped) and hands every line
// that is not empty, a "//" comment or another "#" line to the visitor, in file order.
void TableRead(const char* text, size_t length, TABLEVISITOR& visitor);
