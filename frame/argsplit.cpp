#include "frame/argsplit.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program name: quotes toggle grouping and are dropped; no backslash rule applies, since a
// path may end in one. Ends at a blank outside quotes; `*r` is left behind that blank.
void ProgramName(char*& r, char*& w) {
  bool quoted = false;
  for (; *r && (quoted || !IsBlank(*r)); r++) {
    if (*r == '"')
      quoted = !quoted;
    else
      *w++ = *r;
  }
}

// One argument by the runtime's rules; `*r` is left on the blank or the end that closed it.
// Nothing is ever written ahead of what was read, so the text is rewritten in place.
void Argument(char*& r, char*& w) {
  bool quoted = false;
  for (;;) {
    int slashes = 0;
    while (*r == '\\') {
      r++;
      slashes++;
    }
    bool literal = true;
    if (*r == '"') {
      if (slashes % 2 == 0) {
        if (quoted && r[1] == '"')
          r++;  // "" inside quotes: one literal quote, still quoted
        else {
          literal = false;
          quoted = !quoted;
        }
      }
      slashes /= 2;
    }
    while (slashes-- > 0) *w++ = '\\';
    if (!*r || (!quoted && IsBlank(*r))) return;
    if (literal) *w++ = *r;
    r++;
  }
}

}  // namespace

int ARGSPLIT::Split(char* text, bool program, char** slots, int max) {
  char* r = text;
  char* w = text;
  int n = 0;
  for (bool first = program;; first = false) {
    // Blanks before the program name are not skipped: they make it empty, as on Windows.
    if (!first)
      while (IsBlank(*r)) r++;
    if (!*r && !first) break;
    if (n >= max) {
      slots[n++] = r;
      break;
    }
    char* start = w;
    if (first)
      ProgramName(r, w);
    else
      Argument(r, w);
    bool end = !*r;
    if (!end) r++;
    *w++ = 0;
    slots[n++] = start;
    if (end) break;
  }
  return n;
}

std::string ARGSPLIT::Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      slashes++;
      continue;
    }
    // Backslashes count only before a quote: there each needs a second, and the quote one too.
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    out += c;
    slashes = 0;
  }
  out.append(2 * slashes, '\\');
  out += '"';
  return out;
}
