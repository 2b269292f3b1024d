#include "archive/ziptarget_win32.h"

#include <cstdio>
#include <new>

#include "archive/zipreader.h"
#include "frame/oxlan.h"

ZIPWIN32TARGET::~ZIPWIN32TARGET() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  ahead_.reset();  // removes what was made ahead and not written
}

std::string ZIPWIN32TARGET::VolumeRoot(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + "\\";
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/')) {
    // \\server\share\ : the first two components after the leading separators.
    size_t server = path.find_first_of("\\/", 2);
    if (server == std::string::npos) return path + "\\";
    size_t share = path.find_first_of("\\/", server + 1);
    return (share == std::string::npos ? path : path.substr(0, share)) + "\\";
  }
  return "";
}

std::string ZIPWIN32TARGET::FileSystemName(const std::string& path) {
  std::string root = VolumeRoot(path);
  if (haveRoot_ && root == lastRoot_) return lastFileSystem_;
  char name[MAX_PATH + 1] = "";
  // A volume that cannot tell its file system will not tell it for the next entry either.
  if (!GetVolumeInformationA(root.empty() ? nullptr : root.c_str(), nullptr, 0, nullptr, nullptr,
                             nullptr, name, sizeof name)) {
    Logit("ZIPWIN32TARGET::FileSystemName %s failed, error %lu\n", root.c_str(), GetLastError());
    name[0] = 0;
  } else {
    Logit("ZIPWIN32TARGET::FileSystemName %s is %s\n", root.c_str(), name);
  }
  haveRoot_ = true;
  lastRoot_ = root;
  lastFileSystem_ = name;
  return lastFileSystem_;
}

bool ZIPWIN32TARGET::IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ZIPWIN32TARGET::DirectoryExists(const std::string& path) { return IsFolder(path); }

bool ZIPWIN32TARGET::MakeFolder(const std::string& path, DWORD* error) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  *error = GetLastError();
  // Not only "already exists": a folder that exists where no new one may be made answers
  // "access denied" on some systems.
  return IsFolder(path);
}

bool ZIPWIN32TARGET::MakeDirectory(const std::string& path) {
  DWORD error = 0;
  if (MakeFolder(path, &error)) return true;
  Failed(error);
  Logit("ZIPWIN32TARGET::MakeDirectory %s failed, error %lu\n", path.c_str(), error);
  return false;
}

bool ZIPWIN32TARGET::OpenOutput(const std::string& path) {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  path_ = path;
  // A new or replaced file gets exactly the archive attribute.
  file_ = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                      nullptr);
  if (file_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    // A read-only, hidden or system file refuses CREATE_ALWAYS; it is replaced all the same.
    DWORD a = GetFileAttributesA(path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY) &&
        (a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) &&
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL))
      file_ = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE,
                          nullptr);
    else
      SetLastError(ERROR_ACCESS_DENIED);
  }
  if (file_ == INVALID_HANDLE_VALUE) {
    Failed(GetLastError());
    Logit("ZIPWIN32TARGET::OpenOutput %s failed, error %lu\n", path.c_str(), lastError_);
    return false;
  }
  return true;
}

void ZIPWIN32TARGET::CreateAhead(const std::string& path, const std::vector<std::string>& folders) {
  if (!ahead_) ahead_.reset(new (std::nothrow) ZIPCREATEAHEAD);
  if (ahead_) ahead_->Add(path, folders);
}

bool ZIPWIN32TARGET::OpenAhead(const std::string& path) {
  if (!ahead_) return false;
  HANDLE made = ahead_->Take(path);
  if (made == INVALID_HANDLE_VALUE) return false;
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = made;
  path_ = path;
  return true;
}

void ZIPWIN32TARGET::DiscardAhead() {
  if (ahead_) ahead_->Discard();
}

bool ZIPWIN32TARGET::Write(const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length) {
    DWORD chunk = length > 0x40000000 ? 0x40000000 : (DWORD)length;
    DWORD written = 0;
    if (!WriteFile(file_, p, chunk, &written, nullptr) || written == 0) {
      Failed(GetLastError());
      Logit("ZIPWIN32TARGET::Write %s failed, error %lu\n", path_.c_str(), lastError_);
      return false;
    }
    p += written;
    length -= written;
  }
  return true;
}

bool ZIPWIN32TARGET::CloseOutput(uint16_t dosDate, uint16_t dosTime, unsigned attributes) {
  if (file_ == INVALID_HANDLE_VALUE) return false;
  FILETIME local, utc;
  if (DosDateTimeToFileTime(dosDate, dosTime, &local) && LocalFileTimeToFileTime(&local, &utc)) {
    if (!SetFileTime(file_, nullptr, nullptr, &utc))
      Logit("ZIPWIN32TARGET::CloseOutput SetFileTime %s failed, error %lu\n", path_.c_str(),
            GetLastError());
  } else {
    Logit("ZIPWIN32TARGET::CloseOutput %s has no valid MS-DOS time %04x %04x\n", path_.c_str(),
          dosDate, dosTime);
  }
  bool closed = CloseHandle(file_) != 0;
  file_ = INVALID_HANDLE_VALUE;
  if (!closed) {
    Failed(GetLastError());
    Logit("ZIPWIN32TARGET::CloseOutput %s failed, error %lu\n", path_.c_str(), lastError_);
    return false;
  }
  // The file was made with the archive attribute alone; only hidden and system need a call.
  DWORD a = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  if ((a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) && !SetFileAttributesA(path_.c_str(), a)) {
    Logit("ZIPWIN32TARGET::CloseOutput SetFileAttributes %s failed, error %lu\n", path_.c_str(),
          GetLastError());
    return false;
  }
  return true;
}

void ZIPWIN32TARGET::Message(bool error, const char* text) {
  if (!error && !printListing) return;
  FILE* f = error ? stderr : stdout;
  fputs(text, f);
  fputc('\n', f);
  if (error) Logit("ZIPREADER %s\n", text);
}

int ZipReaderMain(int argc, char** argv) {
  ZIPWIN32TARGET target;
  return ZipReaderRun(argc, argv, target, gZipListing, true);
}
