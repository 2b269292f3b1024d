// OSYS directory functions: listing a tree in post-order, creating a path, and the recursive
// delete and copy built on the listing. Links (junctions, symbolic links) are never followed.
#include <windows.h>

#include <new>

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
  STRINGARRAY list(64);
  // Deleting through a linked folder would delete another tree: only the link goes.
  if (!IsLink(top.GetAttributes())) ListFiles(top, pattern, &list, recursive);
  list.Add(top);
  for (int i = 0; i < list.Count();) {
    FILENAME entry;
    entry = *list.GetItem(i);
    if (entry.Exists() && !entry.IsDirectory()) {
      if (!entry.Remove())
        Logit("OSYS::DeleteTree cannot delete %s: %s\n", entry.Safe(),
              FormatError(OSYS_LASTERROR).Safe());
      list.DeleteItem(i);
    } else {
      i++;
    }
  }
  int howmany = list.Count();
  for (int i = 0; i < howmany; i++) {
    FILENAME entry;
    entry = *list.GetItem(i);
    entry.RmDir();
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
