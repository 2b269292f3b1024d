// OSYS directory functions: listing a tree in post-order, creating a path, the recursive delete
// through handles and the copy built on the listing. Links (junctions, symbolic links) are never
// followed.
#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"

namespace {
// One find-first/find-next scan of a directory; the find record lives as long as the scan.
class DIRSCAN {
 public:
  explicit DIRSCAN(const STRING& pattern) : pResult(new (std::nothrow) WIN32_FIND_DATAA) {
    ASSERT(this->pResult);
    if (pResult) handle = FindFirstFileA(pattern.Safe(), pResult);
  }
  ~DIRSCAN() {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    delete pResult;
  }
  DIRSCAN(const DIRSCAN&) = delete;
  DIRSCAN& operator=(const DIRSCAN&) = delete;
  // The current entry, or null once the scan is over.
  const WIN32_FIND_DATAA* Current() const {
    return handle != INVALID_HANDLE_VALUE && !done ? pResult : nullptr;
  }
  void Next() { done = !FindNextFileA(handle, pResult); }

 private:
  WIN32_FIND_DATAA* pResult;
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool done = false;
};

bool IsLink(unsigned attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The prefixes of a UNC name that name no directory of their own: "\\server", "\\server\share".
bool IsUncRoot(const STRING& prefix) {
  if (prefix.StrLen < 3 || prefix.Buffer[0] != '\\' || prefix.Buffer[1] != '\\') return false;
  int separators = 0;
  for (int i = 2; i < prefix.StrLen; i++)
    if (prefix.Buffer[i] == '\\') separators++;
  return separators <= 1;
}

// The listing below a folder that is already resolved: what it finds is joined as found.
int ListInto(const FILENAME& directory, const STRING& pattern, STRINGARRAY* list, bool recursive) {
  Logit("OSYS::ListFiles %s/%s\n", directory.Safe(), pattern.Safe());
  int howmany = 0;
  DIRSCAN scan(FILENAME::Join(directory, pattern));
  for (const WIN32_FIND_DATAA* entry; (entry = scan.Current()) != nullptr; scan.Next()) {
    if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      howmany++;
      if (list) {
        Logit("OSYS::ListFiles %s/%s found '%s'\n", directory.Safe(), pattern.Safe(),
              entry->cFileName);
        list->Add(FILENAME::Join(directory, entry->cFileName));
      }
    } else if (entry->cFileName[0] != '.' && recursive) {
      FILENAME sub = FILENAME::Join(directory, entry->cFileName);
      // A linked folder belongs to another tree: it is listed as an entry, never entered.
      if (!IsLink(entry->dwFileAttributes)) howmany += ListInto(sub, pattern, list, true);
      if (list) list->Add(sub);
      howmany++;
    }
  }
  Logit("OSYS::ListFiles %s/%s done, howmany= %d\n", directory.Safe(), pattern.Safe(), howmany);
  return howmany;
}

// Deletion through handles. Each entry is opened as itself (a link as the link, never what it
// leads to), looked at through that handle and deleted through it. A folder stays open while
// its entries go, without sharing deletion: nobody can rename it or put a link in its place
// meanwhile, so the names below it keep leading into it. Where the system cannot do this
// (no handles on folders, no deletion through a handle) the entry is looked at and deleted by
// its name, with the race that leaves.
class HELDENTRY {
 public:
  HELDENTRY(const STRING& path, bool listedAsLink) : path_(path) {
    handle_ = CreateFileA(path.Safe(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                          nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    if (handle_ != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle_, &info))
      attributes_ = handleAttributes_ = info.dwFileAttributes;
    // The name's own entry, as its folder lists it now: a system that opens what a link leads
    // to still shows the link here.
    DWORD listed = EntryAttributes(path);
    if (handle_ == INVALID_HANDLE_VALUE) attributes_ = listed;
    link_ = listedAsLink || IsLink(attributes_) || IsLink(listed);
  }
  ~HELDENTRY() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HELDENTRY(const HELDENTRY&) = delete;
  HELDENTRY& operator=(const HELDENTRY&) = delete;

  bool Exists() const { return attributes_ != INVALID_FILE_ATTRIBUTES; }
  bool Linked() const { return link_; }
  bool IsFolder() const { return Exists() && (attributes_ & FILE_ATTRIBUTE_DIRECTORY); }
  // The link itself goes, never what it leads to: through a handle on the link, or by its name
  // where no handle could be opened. A system that opened what the link leads to (Wine) would
  // delete that through the handle and also through the name: the link stays there.
  void DeleteLink() {
    bool onLink = handle_ != INVALID_HANDLE_VALUE && IsLink(handleAttributes_);
    if (handle_ != INVALID_HANDLE_VALUE && !onLink) {
      Logit("OSYS::DeleteTree leaves the link %s: it cannot be opened as a link here\n", path_.Safe());
      Close();
      return;
    }
    if (onLink && Dispose(handle_)) {
      Close();
      return;
    }
    bool viaHandle = onLink && GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
    Close();
    BOOL gone = !viaHandle && (IsFolder() ? RemoveDirectoryA(path_.Safe()) : DeleteFileA(path_.Safe()));
    if (!gone)
      Logit("OSYS::DeleteTree cannot delete the link %s: %s\n", path_.Safe(),
            OSYS::FormatError(OSYS_LASTERROR).Safe());
  }
  // The entry goes when its handle closes (a folder only when empty, a read-only file never).
  bool Delete() {
    if (!Exists()) return false;
    if (handle_ != INVALID_HANDLE_VALUE && Dispose(handle_)) {
      Close();
      return true;
    }
    bool viaHandle = handle_ != INVALID_HANDLE_VALUE && GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
    Close();
    if (viaHandle) return false;
    return (IsFolder() ? RemoveDirectoryA(path_.Safe()) : DeleteFileA(path_.Safe())) != FALSE;
  }

 private:
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  static DWORD EntryAttributes(const STRING& path) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(path.Safe(), &found);
    if (h == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    FindClose(h);
    return found.dwFileAttributes;
  }
  // Marks the open entry for deletion through its handle (SetFileInformationByHandle from
  // Vista on, the native call before); ERROR_CALL_NOT_IMPLEMENTED where neither exists.
  static bool Dispose(HANDLE handle) {
    typedef BOOL(WINAPI * SETINFO)(HANDLE, int, void*, DWORD);
    typedef LONG(WINAPI * NTSETINFO)(HANDLE, void*, void*, ULONG, int);
    struct IOSTATUS {
      LONG_PTR Status;
      ULONG_PTR Information;
    };
    static SETINFO setInfo = reinterpret_cast<SETINFO>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
    static NTSETINFO ntSetInfo = reinterpret_cast<NTSETINFO>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSetInformationFile")));
    BOOLEAN dispose = TRUE;
    const int kFileDispositionInfo = 4, kFileDispositionInformation = 13;
    if (setInfo) return setInfo(handle, kFileDispositionInfo, &dispose, sizeof dispose) != FALSE;
    if (!ntSetInfo) {
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return false;
    }
    IOSTATUS status = {0, 0};
    LONG rc = ntSetInfo(handle, &status, &dispose, sizeof dispose, kFileDispositionInformation);
    if (rc < 0) SetLastError(ERROR_ACCESS_DENIED);
    return rc >= 0;
  }

  STRING path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  DWORD handleAttributes_ = INVALID_FILE_ATTRIBUTES;  // as the handle sees what it opened
  bool link_ = false;
};

struct LISTED {
  STRING name;
  DWORD attributes;
};

// The entries of `directory` that match `pattern` ("." and ".." left out). A folder is listed
// before it is held: the listing opens it too, which its holder would not share.
std::vector<LISTED> ListEntries(const FILENAME& directory, const STRING& pattern) {
  std::vector<LISTED> listed;
  DIRSCAN scan(FILENAME::Join(directory, pattern));
  for (const WIN32_FIND_DATAA* entry; (entry = scan.Current()) != nullptr; scan.Next())
    if (strcmp(entry->cFileName, ".") != 0 && strcmp(entry->cFileName, "..") != 0)
      listed.push_back({STRING(entry->cFileName), entry->dwFileAttributes});
  return listed;
}

// Deletes the `listed` entries of the held folder `directory` (with `recursive` its sub-folders
// and their contents too, never through a link); the number of sub-folders met.
int DeleteListed(const FILENAME& directory, const std::vector<LISTED>& listed, const STRING& pattern,
                 bool recursive) {
  int folders = 0;
  for (const LISTED& entry : listed) {
    bool folder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && !recursive) continue;
    FILENAME path = FILENAME::Join(directory, entry.name);
    std::vector<LISTED> inner;
    if (folder && !IsLink(entry.attributes)) inner = ListEntries(path, pattern);
    HELDENTRY held(path, IsLink(entry.attributes));
    if (!held.Exists()) continue;
    if (folder) folders++;
    if (held.Linked()) {
      held.DeleteLink();
      continue;
    }
    // What is there now decides; a folder put where a file was is held with nothing listed,
    // so it stays unless empty.
    if (held.IsFolder()) {
      if (!recursive) continue;
      if (!folder) folders++;
      folders += DeleteListed(path, inner, pattern, true);
      held.Delete();
    } else if (!held.Delete()) {
      Logit("OSYS::DeleteTree cannot delete %s: %s\n", path.Safe(), OSYS::FormatError(OSYS_LASTERROR).Safe());
    }
  }
  return folders;
}
}  // namespace

int OSYS::ListFiles(const STRING& directory, const STRING& pattern, STRINGARRAY* list,
                    bool recursive) {
  // Only the folder the caller names is read as a path (shell strings expanded).
  FILENAME top(directory.IsEmpty() ? STRING(".") : directory);
  return ListInto(top, pattern, list, recursive);
}

bool OSYS::MakePath(const STRING& path) {
  FILENAME full(path);
  STRING prefix;
  for (int i = 0;; i++) {
    STRING field = full.Token(i, "\\");
    if (field.IsNull()) break;
    prefix = i == 0 ? field : prefix || "\\" || field;
    if (prefix.IsEmpty() || IsUncRoot(prefix)) continue;
    FILENAME dir;
    dir = prefix;
    if (!dir.IsDirectory() && !dir.MkDir()) {
      Logit("OSYS::MakePath %s failed at %s: %s\n", full.Safe(), prefix.Safe(),
            FormatError(OSYS_LASTERROR).Safe());
      return false;
    }
  }
  return full.IsDirectory();
}

int OSYS::DeleteTree(const STRING& directory, const STRING& pattern, bool recursive) {
  FILENAME top(directory);
  std::vector<LISTED> listed = ListEntries(top, pattern);
  HELDENTRY held(top, false);
  int howmany = 1;
  // Deleting through a linked folder would delete another tree: only the link goes.
  if (held.Linked()) {
    held.DeleteLink();
  } else {
    howmany += DeleteListed(top, listed, pattern, recursive);
    held.Delete();
  }
  Logit("OSYS::DeleteTree %s/%s done, %d folders\n", top.Safe(), pattern.Safe(), howmany);
  return howmany;
}

bool OSYS::CopyTree(const STRING& from, const STRING& to, const STRING& pattern, bool recursive,
                    bool keepExisting) {
  FILENAME source(from.IsEmpty() ? STRING(".") : from);
  STRINGARRAY list(64);
  ListFiles(source, pattern, &list, recursive);
  list.Add(source);
  return CopyListed(list, source, to, keepExisting);
}

bool OSYS::CopyListed(const STRINGARRAY& list, const STRING& from, const STRING& to,
                      bool keepExisting) {
  FILENAME source(from.IsEmpty() ? STRING(".") : from);
  FILENAME destination(to);
  STRING_SIZE_T fromlen = source.StrLen;
  bool ok = true;
  for (int i = list.Count() - 1; i >= 0; i--) {
    FILENAME entry;
    entry = *list.GetItem(i);
    bool inside = entry.Left(fromlen) == source;
    ASSERT_TEXT(inside, "source.Left((STRING_SIZE_T)fromlen)==from", "%s::%s", entry.Safe(),
                source.Safe());
    if (!inside) continue;
    FILENAME target;
    target = destination || entry.Mid(fromlen);
    if (entry.IsDirectory()) {
      if (!MakePath(target)) ok = false;
    } else if (!entry.CopyToName(target, !keepExisting)) {
      Logit("OSYS::CopyTree %s -> %s not copied\n", entry.Safe(), target.Safe());
      ok = false;
    }
  }
  return ok;
}
