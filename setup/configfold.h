// The rules by which configuration keys fold: language suffixes and the continuation pieces
// K_0 to K_23. Plain text work, shared by LocalizeConfig and the checker setupcheck.
#pragma once

#include <cstddef>
#include <string>

// What the language folding does with a key under a suffix such as ".eng".
enum CONFIGFOLD {
  CONFIGFOLD_KEEP,  // no period in the key
  CONFIGFOLD_BASE,  // ends with the suffix (case-insensitive): its value goes to the base key
  CONFIGFOLD_DROP,  // another language's key, or a period without a known suffix
};
CONFIGFOLD FoldLanguageKey(const char* key, size_t length, const char* suffix);

// Continuation pieces K_0 .. K_(kConfigPieces-1) are appended to K, in order.
const int kConfigPieces = 24;
// Only keys without an underscore take pieces.
bool TakesConfigPieces(const char* key, size_t length);
// The name of piece `index` of `base`: base + "_" + the decimal index.
std::string ConfigPieceName(const char* base, int index);
