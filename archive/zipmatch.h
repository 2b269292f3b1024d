// The wildcard match of entry names: "*" any sequence (across "/" too), "?" one character,
// "[...]" one character of a set with ranges and "!" or "^" negation; "\" quotes a character.
#pragma once

// The archive's one case folding, of the ASCII letters only, for matching, the name index and
// the names of systems without case.
inline char ZipLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
inline char ZipUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// True when `name` matches `pattern`; `ignoreCase` folds the ASCII letters only.
bool ZipMatch(const char* pattern, const char* name, bool ignoreCase);
// True when `pattern` contains a character that makes it more than a literal name.
bool ZipIsPattern(const char* pattern);
