// FILENAME: a STRING holding a path, normalised to backslashes, that resolves the special
// names "<self>", "<tmp>" and "<temp>", expands shell strings such as "%APPDATA%" and carries
// the file operations the setup needs.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/strings.h"

class FILENAME : public STRING {
 public:
  FILENAME() = default;
  // Special names and shell strings are resolved, "/" becomes "\", trailing "\" go.
  FILENAME(const char* text);
  FILENAME(const STRING& text);
  FILENAME(const FILENAME& other);
  // `name` behind `directory` unless `name` is absolute; an empty directory counts as ".".
  FILENAME(const STRING& directory, const STRING& name);
  FILENAME(const STRING& directory, const STRING& subdirectory, const STRING& name);
  // `name` inside `directory` as both are written: for names that a listing found, which are
  // never user paths ("~$a.doc" is a file here, not an absolute name or a shell string).
  static FILENAME Join(const STRING& directory, const STRING& name);
  // Assignment takes the text as it is (no special names, no expansion), normalised.
  FILENAME& operator=(const char* text);
  FILENAME& operator=(const STRING& text);
  FILENAME& operator=(const FILENAME& other);

  FILENAME GetPath() const;
  FILENAME GetName() const;
  bool IsAbsolute() const;
  static void BackslashPath(STRING& path);

  bool Exists() const;
  bool IsDirectory() const;
  // The attribute word; all bits set when it cannot be read.
  unsigned GetAttributes() const;
  bool SetAttributes(unsigned attributes) const;
  bool SetReadOnly(bool readOnly) const;
  // -1 when the status cannot be read.
  int64_t GetSize() const;
  // Seconds since 1970, read once into the status cache unless `refresh` is given.
  int64_t GetModTime(bool refresh = false);
  bool Remove() const;
  bool MkDir() const;
  bool RmDir() const;
  // Copies the contents (not attributes or times); without `overwrite` an existing target fails.
  bool CopyTo(const STRING& destination, bool overwrite) const;
  // The same onto a destination taken as it is, never read again as a user path (for names
  // built from a listing, where "%USERNAME%.txt" is a file).
  bool CopyToName(const FILENAME& destination, bool overwrite) const;
  // Renames within the same folder: only the file-name part of `newName` is used.
  bool Rename(const STRING& newName, bool replace) const;

  // Opens a buffered stream with a share mode; -1 chooses it from the open mode.
  static FILE* fsopen(const STRING& path, const char* mode, int share = -1);

  // The shell-string table ("%APPDATA%" and its "$(APPDATA)" form, mapped to folders).
  static bool ShellStringsInit();
  // Defines or redefines a shell string; false when the table is full.
  static bool ShellStringSet(const char* name, const char* value, int flag);
  // Expands a leading shell string, "%USERNAME%" anywhere and a leading "~\" in place.
  static void ExpandShellString(STRING& text);

 private:
  void Resolve(const char* text);
  void TakeText(const char* text);
  // Index of the character that ends the directory part, -1 when there is none.
  int CutPoint() const;
  struct Status {
    unsigned mode;
    int64_t size, atime, mtime, ctime;
  } status{};
};
