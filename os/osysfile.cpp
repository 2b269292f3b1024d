#include "os/osysfile.h"

#include <windows.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "frame/oxlan.h"
#include "os/osys.h"

namespace {
// Removes trailing backslashes, as every name built from text lacks a trailing separator.
void StripTrailingBackslashes(STRING& s) {
  if (s.Buffer) s.Trim('R', "\\");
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
    const char* dir = getenv("TEMP");
    char* fname = _tempnam(dir ? dir : ".", "");
    ASSERT(fname);
    STRING::operator=(fname ? fname : "");
    free(fname);
  } else {
    STRING::operator=(text);
  }
  BackslashPath(*this);
  StripTrailingBackslashes(*this);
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
  BackslashPath(*this);
  Logit("FILENAME::FILENAME returns %s\n", Safe());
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

FILENAME FILENAME::GetPath() const {
  FILENAME result;
  if (!Buffer) return result;
  int cut = -1;
  for (int i = StrLen - 1; i >= 0; i--) {
    if (Buffer[i] == '\\' || Buffer[i] == '/') {
      cut = i;
      break;
    }
  }
  if (cut < 0 && StrLen >= 2 && Buffer[1] == ':') cut = 1;
  if (cut < 0 && StrLen >= 1 && Buffer[0] == '~') cut = 0;
  STRING text = cut < 0 ? STRING(".") : Left(cut + 1);
  StripTrailingBackslashes(text);
  result.STRING::operator=(text);
  return result;
}

FILENAME FILENAME::GetName() const {
  FILENAME result;
  if (!Buffer) return result;
  int cut = -1;
  for (int i = StrLen - 1; i >= 0; i--) {
    if (Buffer[i] == '\\' || Buffer[i] == '/') {
      cut = i;
      break;
    }
  }
  if (cut < 0 && StrLen >= 2 && Buffer[1] == ':') cut = 1;
  if (cut < 0 && StrLen >= 1 && Buffer[0] == '~') cut = 0;
  STRING text = Mid(cut + 1);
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

int64_t FILENAME::GetSize() const {
  if (!Buffer) return -1;
  struct _stati64 st;
  if (_stati64(Buffer, &st) != 0) return -1;
  return st.st_size;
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
