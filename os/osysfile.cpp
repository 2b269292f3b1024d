#include "os/osysfile.h"

#include <windows.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "os/osys.h"

namespace {
// Removes trailing backslashes, as every name built from text lacks a trailing separator.
void StripTrailingBackslashes(STRING& s) {
  if (s.Buffer) s.Trim('R', "\\");
}

// True when both names lead to one and the same existing file (also through other spellings).
bool SameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  bool same = false;
  HANDLE ha = CreateFileA(a, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (ha == INVALID_HANDLE_VALUE) return false;
  HANDLE hb = CreateFileA(b, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (hb != INVALID_HANDLE_VALUE) {
    same = GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    CloseHandle(hb);
  }
  CloseHandle(ha);
  return same;
}
}  // namespace

void FILENAME::BackslashPath(STRING& path) {
  for (int i = 0; i < path.StrLen; i++)
    if (path.Buffer[i] == '/') path.Buffer[i] = '\\';
}

void FILENAME::Resolve(const char* text) {
  status = Status{};
  if (!text) {
    Clear();
    return;
  }
  if (STRING::Compare(text, "<self>") == 0) {
    STRING::operator=(OSYS::GetModuleName());
  } else if (STRING::Compare(text, "<tmp>") == 0 || STRING::Compare(text, "<temp>") == 0) {
    char* fname = _tempnam(getenv("TEMP"), "");
    ASSERT(fname);
    STRING::operator=(fname ? fname : "");
    free(fname);
  } else {
    STRING::operator=(text);
  }
  ExpandShellString(*this);
}

void FILENAME::TakeText(const char* text) {
  status = Status{};
  STRING::operator=(text);
  BackslashPath(*this);
  StripTrailingBackslashes(*this);
}

FILENAME::FILENAME(const char* text) { Resolve(text); }
FILENAME::FILENAME(const STRING& text) { Resolve(text.Buffer); }
FILENAME::FILENAME(const FILENAME& other) : STRING(other), status(other.status) {
  Logit("FILENAME::FILENAME returns %s\n", Safe());
}

FILENAME::FILENAME(const STRING& directory, const STRING& name) {
  FILENAME n(name);
  if (n.IsAbsolute()) {
    STRING::operator=(n);
  } else {
    STRING dir = directory.IsEmpty() ? STRING(".") : directory;
    BackslashPath(dir);
    StripTrailingBackslashes(dir);
    STRING::operator=(dir || "\\" || n);
  }
  ExpandShellString(*this);
  Logit("FILENAME::FILENAME returns %s\n", Safe());
}

FILENAME::FILENAME(const STRING& directory, const STRING& subdirectory, const STRING& name) {
  STRING dir = directory.IsEmpty() ? STRING(".") : directory;
  STRING sub = subdirectory.IsEmpty() ? STRING(".") : subdirectory;
  STRING joined = FILENAME(FILENAME(dir, sub), name);
  // Replace until none is left: "\.\.\" holds two overlapping ones.
  while (joined.Pos("\\.\\") >= 0) joined.Replace("\\.\\", "\\");
  StripTrailingBackslashes(joined);
  STRING::operator=(joined);
  Logit("FILENAME::FILENAME returns %s\n", Safe());
}

FILENAME FILENAME::Join(const STRING& directory, const STRING& name) {
  STRING dir = directory.IsEmpty() ? STRING(".") : directory;
  BackslashPath(dir);
  StripTrailingBackslashes(dir);
  FILENAME joined;
  joined = dir || "\\" || name;
  return joined;
}

FILENAME& FILENAME::operator=(const char* text) {
  TakeText(text);
  return *this;
}

FILENAME& FILENAME::operator=(const STRING& text) {
  if (&text != this) TakeText(STRING(text).Buffer);
  return *this;
}

FILENAME& FILENAME::operator=(const FILENAME& other) {
  if (&other == this) return *this;
  TakeText(STRING(other).Buffer);
  status = other.status;
  return *this;
}

int FILENAME::CutPoint() const {
  for (int i = StrLen - 1; i >= 0; i--) {
    char c = Buffer[i];
    if (c == '\\' || c == '/' || (i == 1 && c == ':') || (i == 0 && c == '~')) return i;
  }
  return -1;
}

FILENAME FILENAME::GetPath() const {
  FILENAME result;
  if (!Buffer) return result;
  int cut = CutPoint();
  STRING text = cut < 0 ? STRING(".") : Left(cut + 1);
  StripTrailingBackslashes(text);
  result.STRING::operator=(text);
  return result;
}

FILENAME FILENAME::GetName() const {
  FILENAME result;
  if (!Buffer) return result;
  STRING text = Mid(CutPoint() + 1);
  text.Trim('L', "\\");
  result.STRING::operator=(text);
  return result;
}

bool FILENAME::IsAbsolute() const {
  if (!Buffer || StrLen == 0) return false;
  return Buffer[0] == '\\' || Buffer[0] == '/' || (StrLen >= 2 && Buffer[1] == ':') ||
         Buffer[0] == '~';
}

bool FILENAME::Exists() const {
  if (!Buffer) return false;
  bool ok = _access(Buffer, 0) == 0;
  if (!ok) Logit("FILENAME::Exists '%s' returns %s\n", Buffer, strerror(errno));
  return ok;
}

unsigned FILENAME::GetAttributes() const {
  return Buffer ? (unsigned)GetFileAttributesA(Buffer) : (unsigned)INVALID_FILE_ATTRIBUTES;
}

bool FILENAME::IsDirectory() const {
  unsigned a = GetAttributes();
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FILENAME::SetAttributes(unsigned attributes) const {
  return Buffer && SetFileAttributesA(Buffer, attributes) != FALSE;
}

bool FILENAME::SetReadOnly(bool readOnly) const {
  unsigned a = GetAttributes();
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  a = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~(unsigned)FILE_ATTRIBUTE_READONLY);
  return SetAttributes(a);
}

int64_t FILENAME::GetSize() const {
  struct _stat64 st;
  if (!Buffer || _stat64(Buffer, &st) != 0) return -1;
  return st.st_size;
}

int64_t FILENAME::GetModTime(bool refresh) {
  if (status.mtime == 0 || refresh) {
    struct _stat64 st;
    if (Buffer && _stat64(Buffer, &st) == 0) {
      status.mode = st.st_mode;
      status.size = st.st_size;
      status.atime = st.st_atime;
      status.mtime = st.st_mtime;
      status.ctime = st.st_ctime;
    } else {
      status = Status{};
    }
  }
  return status.mtime;
}

bool FILENAME::Remove() const { return Buffer && DeleteFileA(Buffer) != FALSE; }
bool FILENAME::MkDir() const { return Buffer && CreateDirectoryA(Buffer, nullptr) != FALSE; }
bool FILENAME::RmDir() const { return Buffer && RemoveDirectoryA(Buffer) != FALSE; }

bool FILENAME::CopyTo(const STRING& destination, bool overwrite) const {
  return CopyToName(FILENAME(destination), overwrite);
}

bool FILENAME::CopyToName(const FILENAME& target, bool overwrite) const {
  if (!Buffer || !target.Buffer) return false;
  if (!overwrite && target.Exists()) return false;
  // Opening the target for writing would empty the very file we are about to read.
  if (SameFile(Buffer, target.Buffer)) return false;
  FILE* in = fopen(Buffer, "rb");
  if (!in) return false;
  FILE* out = fopen(target.Buffer, "wb");
  if (!out) {
    fclose(in);
    return false;
  }
  char block[4096];
  bool ok = true;
  for (;;) {
    size_t n = fread(block, 1, sizeof block, in);
    if (n > 0 && fwrite(block, 1, n, out) != n) {
      ok = false;
      break;
    }
    if (n < sizeof block) break;
  }
  // A read error also ends with a short block; it must not count as a complete copy.
  if (ferror(in)) ok = false;
  fclose(in);
  if (fclose(out) != 0) ok = false;
  return ok;
}

bool FILENAME::Rename(const STRING& newName, bool replace) const {
  if (!Buffer) return false;
  FILENAME target(GetPath(), FILENAME(newName).GetName());
  // Replacing through the move itself never loses the old target when the move fails.
  BOOL ok = MoveFileExA(Buffer, target.Buffer, replace ? MOVEFILE_REPLACE_EXISTING : 0);
  Logit("FILENAME::Rename %s -> %s returns %d\n", Buffer, target.Safe(), ok);
  return ok != FALSE;
}

FILE* FILENAME::fsopen(const STRING& path, const char* mode, int share) {
  if (share == -1) {
    bool w = strchr(mode, 'w') || strchr(mode, 'a');
    bool r = strchr(mode, 'r') != nullptr;
    if (w || (r && strchr(mode, '+')))
      share = _SH_DENYRW;
    else if (r)
      share = _SH_DENYWR;
    else
      share = 0;
  }
  Logit("FILENAME::fsopen(%s, %s, %d)\n", path.Safe(), mode, share);
  FILE* f = path.Buffer ? (share ? _fsopen(path.Buffer, mode, share) : fopen(path.Buffer, mode))
                        : nullptr;
  if (f && strchr(mode, 'a')) fseek(f, 0, SEEK_END);
  Logit("FILENAME::fsopen(%s, %s, %d) returns f= %08x, fd= %d\n", path.Safe(), mode, share,
        (unsigned)(UINT_PTR)f, f ? _fileno(f) : -1);
  return f;
}
