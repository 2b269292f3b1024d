// The wildcard match of entry names: "*" any sequence (across "/" too), "?" one character,
// "[...]" one character of a set with ranges and "!" or "^" negation; "\" quotes a character.
#pragma once

// True when `name` matches `pattern`; `ignoreCase` folds the ASCII letters only.
bool ZipMatch(const char* pattern, const char* name, bool ignoreCase);
// True when `pattern` contains a character that makes it more than a literal name.
bool ZipIsPattern(const char* pattern);
