// REGISTRY: one open key of the Windows registry, opened or created on construction and
// closed on destruction, with logged value writes, reads and deletes.
#pragma once

#include <windows.h>

#include "core/strings.h"

// Open modes: read an existing key, write an existing key, create the key and its parents;
// read an existing key in the 64-bit view of 64-bit Windows (32-bit Windows has only one view).
#define REGMODE_READ 256
#define REGMODE_WRITE 257
#define REGMODE_CREATE 258
#define REGMODE_READ64 259

class REGISTRY {
 public:
  // `application` below `baseKey`, created when missing; `user` 0 is the local machine,
  // 1 the current user, any other value a predefined root key's handle value.
  REGISTRY(const char* application, const char* baseKey, INT_PTR user);
  REGISTRY(HKEY root, const char* baseKey, const char* name, int mode);
  ~REGISTRY();
  REGISTRY(const REGISTRY&) = delete;
  REGISTRY& operator=(const REGISTRY&) = delete;

  bool Open(HKEY root, const char* baseKey, const char* name, int mode);
  void Close();
  bool IsOpen() const { return hKey != nullptr; }
  // baseKey + "\" + name, without doubled, leading (of name) or trailing backslashes.
  static STRING JoinKey(const char* baseKey, const char* name);

  // A null or empty value name addresses the key's default value.
  bool Write(const char* valueName, const char* text);
  bool Write(const char* valueName, const void* data, int length);
  bool Write(const char* valueName, DWORD number);
  // Any type; a REG_SZ loses its terminating zeros (an empty one reads as one zero byte).
  // On failure `out` is unchanged.
  bool Read(const char* valueName, STRING& out);
  // The value as text, for every reader of names, paths and versions: up to its first zero, so
  // an empty string value is the empty text. On failure `out` is unchanged.
  bool ReadText(const char* valueName, STRING& out);
  // Raw data into the caller's buffer of capacity *size; *size becomes the data's size.
  bool Read(const char* valueName, void* buffer, DWORD* size);
  bool DeleteValue(const char* valueName);
  // With `recursive` the subkey and everything below it; otherwise only an empty subkey.
  bool DeleteKey(const char* subkey, bool recursive);

  HKEY hKey;
  HKEY Root;
  STRING KeyPath;
};
