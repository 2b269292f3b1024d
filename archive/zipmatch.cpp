#include "archive/zipmatch.h"

namespace {

bool Same(char a, char b, bool ignoreCase) { return ignoreCase ? ZipLower(a) == ZipLower(b) : a == b; }

bool InRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// Matches one character against the set that starts after "[" at `p`. Returns the position
// after the closing "]", or null when the set is not closed (the "[" is then a plain character).
const char* MatchSet(const char* p, char c, bool ignoreCase, bool* matched) {
  bool negate = false;
  if (*p == '!' || *p == '^') {
    negate = true;
    p++;
  }
  bool hit = false;
  bool first = true;
  while (*p && (*p != ']' || first)) {
    first = false;
    char lo = *p++;
    if (lo == '\\' && *p) lo = *p++;
    char hi = lo;
    if (*p == '-' && p[1] && p[1] != ']') {
      p++;
      hi = *p++;
      if (hi == '\\' && *p) hi = *p++;
    }
    unsigned char l = (unsigned char)lo, h = (unsigned char)hi;
    if (InRange((unsigned char)c, l, h) ||
        (ignoreCase && (InRange((unsigned char)ZipLower(c), l, h) || InRange((unsigned char)ZipUpper(c), l, h))))
      hit = true;
  }
  if (*p != ']') return nullptr;
  *matched = hit != negate;
  return p + 1;
}

// Matches the pattern element at `*pp` against `c`, advancing past the element. False when
// the element does not match; a "*" is never passed here.
bool MatchOne(const char** pp, char c, bool ignoreCase) {
  const char* p = *pp;
  if (*p == '?') {
    *pp = p + 1;
    return true;
  }
  if (*p == '[') {
    bool matched = false;
    const char* after = MatchSet(p + 1, c, ignoreCase, &matched);
    if (after) {
      *pp = after;
      return matched;
    }
  }
  if (*p == '\\' && p[1]) p++;
  *pp = p + 1;
  return Same(*p, c, ignoreCase);
}

}  // namespace

bool ZipMatch(const char* pattern, const char* name, bool ignoreCase) {
  if (!pattern || !name) return false;
  const char* p = pattern;
  const char* n = name;
  const char* starP = nullptr;  // pattern after the latest "*"
  const char* starN = nullptr;  // where that "*" currently ends in the name
  while (*n) {
    if (*p == '*') {
      while (*p == '*') p++;
      if (!*p) return true;
      starP = p;
      starN = n;
      continue;
    }
    const char* q = p;
    if (*p && MatchOne(&q, *n, ignoreCase)) {
      p = q;
      n++;
      continue;
    }
    if (!starP) return false;
    // Let the latest "*" take one more character and try again from there.
    p = starP;
    n = ++starN;
  }
  while (*p == '*') p++;
  return *p == 0;
}

bool ZipIsPattern(const char* pattern) {
  for (const char* p = pattern; p && *p; p++)
    if (*p == '*' || *p == '?' || *p == '[' || *p == '\\') return true;
  return false;
}
