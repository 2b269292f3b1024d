// FILENAME: a STRING holding a path, normalised to backslashes, that resolves the special
// names "<self>", "<tmp>" and "<temp>" and carries the file operations the setup needs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/strings.h"

class FILENAME : public STRING {
 public:
  FILENAME() = default;
  FILENAME(const char* text);
  FILENAME(const STRING& text);
  FILENAME(const FILENAME& other);
  FILENAME(const STRING& directory, const STRING& name);
  FILENAME& operator=(const char* text);
  FILENAME& operator=(const STRING& text);
  FILENAME& operator=(const FILENAME& other);

  FILENAME GetPath() const;
  FILENAME GetName() const;
  bool IsAbsolute() const;
  static void BackslashPath(STRING& path);

  bool Exists() const;
  int64_t GetSize() const;

  // Opens a buffered stream with a share mode; -1 chooses it from the open mode.
  static FILE* fsopen(const STRING& path, const char* mode, int share = -1);

 private:
  void Resolve(const char* text);
  void TakeText(const char* text);
  struct Status {
    unsigned mode;
    int64_t size, atime, mtime, ctime;
  } status{};
};
