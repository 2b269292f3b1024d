#include "tests/support/teststrings.h"

std::string Str(const STRING& s) { return s.Buffer ? std::string(s.Buffer, s.StrLen) : "<null>"; }

std::string Str(const STRING* s) { return s ? Str(*s) : "<null>"; }
