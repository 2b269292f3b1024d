#include "setup/configfold.h"

#include <cstring>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

}  // namespace

CONFIGFOLD FoldLanguageKey(const char* key, size_t length, const char* suffix) {
  if (!memchr(key, '.', length)) return CONFIGFOLD_KEEP;
  size_t n = suffix ? strlen(suffix) : 0;
  if (n == 0 || length < n) return CONFIGFOLD_DROP;
  for (size_t i = 0; i < n; i++)
    if (LowerAscii(key[length - n + i]) != LowerAscii(suffix[i])) return CONFIGFOLD_DROP;
  return CONFIGFOLD_BASE;
}

bool TakesConfigPieces(const char* key, size_t length) { return !memchr(key, '_', length); }

std::string ConfigPieceName(const char* base, int index) {
  return std::string(base ? base : "") + "_" + std::to_string(index);
}
