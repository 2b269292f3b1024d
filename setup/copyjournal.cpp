#include "setup/copyjournal.h"

#include <windows.h>

#include "core/binary.h"
#include "frame/oxlan.h"
#include "os/osysfile.h"
#include "setup/journalfolder.h"
#include "setup/namerules.h"
#include "setup/systemfolders.h"

namespace {

const char kHeader[] = "OxLan setup journal 1";
const char kJournalName[] = "journal";
const char kKeptName[] = "kept";
const char kLockName[] = "running";

STRING Joined(const STRING& folder, const char* name) { return folder || "\\" || name; }

STRING Number(unsigned long n) {
  STRING text;
  text.Format("%lu", n);
  return text;
}

bool SamePath(const STRING& a, const STRING& b) { return STRING::Compare(a.Safe(), b.Safe()) == 0; }

// A path as SamePath compares it: ASCII letters in lower case.
std::string Key(const STRING& path) {
  std::string key(path.Safe());
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return key;
}

// A failure that the platform carries out at the next restart; `to` null deletes.
bool AtRestart(const STRING& from, const char* to) {
  DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (to ? MOVEFILE_REPLACE_EXISTING : 0);
  bool ok = MoveFileExA(from.Safe(), to, flags) != FALSE;
  Logit("SETUP::CopyJournal %s %s%s at the next restart: %s (error %lu)\n", from.Safe(),
        to ? "moves to " : "is deleted", to ? to : "", ok ? "registered" : "NOT registered",
        ok ? 0UL : GetLastError());
  return ok;
}

// The files of `folder` (not its subfolders), read-only ones included.
void DeleteFiles(const STRING& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(Joined(folder, "*").Safe(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    FILENAME file(Joined(folder, found.cFileName));
    file.SetReadOnly(false);
    if (!file.Remove()) Logit("SETUP::CopyJournal cannot delete %s\n", file.Safe());
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// A name for this run that nobody can have made in advance: `folder` + "." + 8 hex digits.
STRING FreshName(const STRING& folder, int attempt) {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  unsigned long mixed = counter.LowPart ^ (unsigned long)(counter.HighPart * 2654435761u) ^
                        (GetCurrentProcessId() << 16) ^ ((unsigned long)attempt * 0x9E3779B9u) ^ GetTickCount();
  STRING name;
  name.Format("%s.%08lX", folder.Safe(), mixed);
  return name;
}

// `preferred` when it is a trusted folder or can be made now; otherwise (logged, and left as it
// is) a new folder beside it under a name of its own. Null when no folder can be had.
STRING UsableFolder(const STRING& preferred) {
  if (GetFileAttributesA(preferred.Safe()) == INVALID_FILE_ATTRIBUTES && JOURNALFOLDER::Make(preferred))
    return preferred;
  STRING why = JOURNALFOLDER::Check(preferred);
  if (why.IsNull()) return preferred;
  Logit("SETUP::CopyJournal %s is not used and not deleted through: %s\n", preferred.Safe(), why.Safe());
  for (int attempt = 0; attempt < 16; attempt++) {
    STRING fresh = FreshName(preferred, attempt);
    if (JOURNALFOLDER::Make(fresh)) return fresh;
  }
  return STRING();
}

// `name` is `own` or a folder that UsableFolder made in its place.
bool IsOwnOrFresh(const STRING& name, const STRING& own) {
  if (SamePath(name, own)) return true;
  if (name.StrLen != own.StrLen + 9 || !SamePath(name.Left(own.StrLen), own) || name.At(own.StrLen) != '.')
    return false;
  for (int i = own.StrLen + 1; i < name.StrLen; i++)
    if (!strchr("0123456789ABCDEF", name.At(i))) return false;
  return true;
}

// The folders of `parent` that IsOwnOrFresh takes for `own`, full paths.
std::vector<STRING> OwnFolders(const STRING& parent, const STRING& own) {
  std::vector<STRING> found;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(Joined(parent, "*").Safe(), &entry);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    if (IsOwnOrFresh(STRING(entry.cFileName), own)) found.push_back(Joined(parent, entry.cFileName));
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return found;
}

// A kept copy's name: a plain number, as Prepare makes them.
bool IsKeptName(const STRING& name) {
  if (name.StrLen < 1 || name.StrLen > 10) return false;
  for (int i = 0; i < name.StrLen; i++)
    if (name.At(i) < '0' || name.At(i) > '9') return false;
  return true;
}

}  // namespace

STRING COPYJOURNAL::BaseFolder() {
  FILENAME root("%ALLUSERAPPDATA%");
  if (root.IsEmpty() || root.At(0) == '%' || !root.IsDirectory()) {
    char temp[MAX_PATH + 1] = "";
    GetTempPathA(sizeof temp, temp);
    root = temp;
  }
  return Joined(root, "OxLan Setup");
}

STRING COPYJOURNAL::RunFolder(const STRING& product) {
  return Joined(BaseFolder(), FolderName(product).Safe());
}

STRING COPYJOURNAL::FolderName(const STRING& product) {
  STRING name = product.HasText() ? product : STRING("setup");
  for (int i = 0; i < name.StrLen; i++) {
    unsigned char c = (unsigned char)name.Buffer[i];
    if (c < 32 || c == 0x7F || strchr("\\/:*?\"<>|", c)) name.Buffer[i] = '_';
  }
  // The system drops trailing dots and blanks: ".." would name the folder above, "a." that of "a".
  for (int i = name.StrLen - 1; i >= 0 && (name.Buffer[i] == '.' || name.Buffer[i] == ' '); i--)
    name.Buffer[i] = '_';
  // What is left that no folder may be called is a device name ("CON", "nul.txt").
  if (!NAMERULES::IsInsideName(name)) name = "_" || name;
  return name;
}

STRING COPYJOURNAL::Refusal(const JOURNALRUN& run, const STRING& product) {
  STRING why;
  if (!SamePath(run.Product, product)) {
    why.Format("it belongs to %s", run.Product.Safe());
  } else if (!NAMERULES::IsAbsoluteFolder(run.InstallDir) || NAMERULES::IsDriveRoot(run.InstallDir)) {
    why.Format("its install folder '%s' is not a plain folder", run.InstallDir.Safe());
  }
  for (size_t i = 0; why.IsNull() && i < run.Entries.size(); i++) {
    const JOURNALENTRY& e = run.Entries[i];
    // Written by this program, a path lies inside the install folder; a folder entry may also
    // be the install folder or one above it that the copy had to make.
    bool plain = NAMERULES::IsAbsoluteFolder(e.Path) && !NAMERULES::IsDriveRoot(e.Path);
    bool inside = NAMERULES::IsBelow(e.Path, run.InstallDir) ||
                  (e.Kind == JOURNALENTRY::DIRECTORY && NAMERULES::IsSameOrBelow(run.InstallDir, e.Path));
    if (e.Kind == JOURNALENTRY::KEPTFILE && !IsKeptName(e.Kept))
      why.Format("the kept name '%s' is not a number", e.Kept.Safe());
    else if (!plain || !inside)
      why.Format("'%s' lies outside its install folder %s", e.Path.Safe(), run.InstallDir.Safe());
  }
  return why;
}

bool COPYJOURNAL::Parse(const STRING& text, JOURNALRUN* run) {
  *run = JOURNALRUN();
  int at = 0;
  bool first = true;
  while (at < text.StrLen) {
    int end = text.Pos("\n", at);
    // A line without its end was being written when the run stopped; it never took effect.
    if (end < 0) break;
    STRING line = text.Mid(at, end - at);
    at = end + 1;
    if (line.StrLen > 0 && line.At(line.StrLen - 1) == '\r') line = line.Left(line.StrLen - 1);
    if (first) {
      if (line != kHeader) return false;
      first = false;
      continue;
    }
    int space = line.Pos(" ");
    STRING word = space < 0 ? line : line.Left(space);
    STRING rest = space < 0 ? STRING("") : line.Mid(space + 1);
    if (word == "product") {
      run->Product = rest;
    } else if (word == "installdir") {
      run->InstallDir = rest;
    } else if (word == "service") {
      run->ServiceStopped = true;
    } else if ((word == "dir" || word == "new") && rest.HasText()) {
      run->Entries.push_back({word == "dir" ? JOURNALENTRY::DIRECTORY : JOURNALENTRY::NEWFILE, rest, STRING()});
    } else if (word == "kept") {
      int gap = rest.Pos(" ");
      if (gap <= 0 || gap + 1 >= rest.StrLen) return false;
      run->Entries.push_back({JOURNALENTRY::KEPTFILE, rest.Mid(gap + 1), rest.Left(gap)});
    } else {
      return false;
    }
  }
  return !first;
}

bool COPYJOURNAL::Append(const STRING& line) { return Write(line || "\r\n"); }

bool COPYJOURNAL::Write(const STRING& text) {
  DWORD written = 0;
  // Flushed before anything it announces is changed: the journal has to hold what happened
  // before a crash or power loss.
  bool ok = file_ && WriteFile(static_cast<HANDLE>(file_), text.Safe(), (DWORD)text.StrLen, &written, nullptr) &&
            written == (DWORD)text.StrLen && FlushFileBuffers(static_cast<HANDLE>(file_));
  if (!ok) Logit("SETUP::CopyJournal cannot write %s (error %lu)\n", journalPath_.Safe(), GetLastError());
  return ok;
}

bool COPYJOURNAL::Record(const std::vector<JOURNALENTRY>& added) {
  if (added.empty()) return true;
  STRING text;
  for (const JOURNALENTRY& e : added) {
    if (e.Kind == JOURNALENTRY::KEPTFILE)
      text.Append("kept " || e.Kept || " " || e.Path || "\r\n");
    else
      text.Append((e.Kind == JOURNALENTRY::DIRECTORY ? "dir " : "new ") || e.Path || "\r\n");
  }
  if (!Write(text)) {
    for (const JOURNALENTRY& e : added)
      if (e.Kind == JOURNALENTRY::DIRECTORY) folders_.erase(Key(e.Path));
    return false;
  }
  for (const JOURNALENTRY& e : added) {
    run_.Entries.push_back(e);
    recorded_.insert(Key(e.Path));
  }
  return true;
}

bool COPYJOURNAL::MissingFolders(const FILENAME& folder, std::vector<JOURNALENTRY>* added) {
  // Upwards to the first folder looked at before, then down again: below a missing folder
  // nothing needs looking at, and a look-up of a missing name is as dear as making it.
  std::vector<FILENAME> unknown;  // innermost first
  bool belowMissing = false;
  for (FILENAME up = folder; up.StrLen > 3; up = up.GetPath()) {
    auto known = folders_.find(Key(up));
    if (known != folders_.end()) {
      belowMissing = known->second;
      break;
    }
    unknown.push_back(up);
    if (up.GetPath().StrLen >= up.StrLen) break;
  }
  for (size_t i = unknown.size(); i-- > 0;) {
    belowMissing = belowMissing || !unknown[i].IsDirectory();
    // Marked now, so that the next target of a group finds it; Record unmarks it on failure.
    folders_[Key(unknown[i])] = belowMissing;
    if (belowMissing) added->push_back({JOURNALENTRY::DIRECTORY, unknown[i], STRING()});
  }
  auto self = folders_.find(Key(folder));
  return self != folders_.end() && self->second;
}

bool COPYJOURNAL::Begin(const STRING& product, const STRING& installDir) {
  active_ = false;
  Unlock();
  run_ = JOURNALRUN();
  recorded_.clear();
  folders_.clear();
  run_.Product = product;
  run_.InstallDir = installDir;
  keptCount_ = 0;
  // Only folders that nobody but SYSTEM and Administrators can have written to hold a journal:
  // the next start obeys what it finds there.
  STRING base;
  runFolder_ = STRING();
  // Twice: another product's run may remove the empty folder of run folders in between.
  for (int attempt = 0; attempt < 2 && runFolder_.IsNull(); attempt++) {
    base = UsableFolder(BaseFolder());
    if (base.HasText()) runFolder_ = UsableFolder(Joined(base, FolderName(product).Safe()));
  }
  if (runFolder_.IsNull()) {
    Logit("SETUP::CopyJournal no folder can hold the journal of %s\n", product.Safe());
    if (base.HasText()) RemoveEmptyBase(base);
    return false;
  }
  journalPath_ = Joined(runFolder_, kJournalName);
  FILENAME(Joined(runFolder_, kKeptName)).MkDir();
  HANDLE lock = CreateFileA(Joined(runFolder_, kLockName).Safe(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (lock == INVALID_HANDLE_VALUE) {
    Logit("SETUP::CopyJournal %s is in use (error %lu): another setup of %s runs\n",
          runFolder_.Safe(), GetLastError(), product.Safe());
    return false;
  }
  lock_ = lock;
  // A journal still here was left by a run that could not be undone; it stays for whoever looks.
  FILENAME journal(journalPath_);
  if (journal.Exists()) {
    STRING aside = journalPath_ || "." || Number(GetTickCount());
    Logit("SETUP::CopyJournal an earlier journal is kept as %s\n", aside.Safe());
    MoveFileA(journalPath_.Safe(), aside.Safe());
  }
  HANDLE file = CreateFileA(journalPath_.Safe(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    Logit("SETUP::CopyJournal cannot open %s (error %lu)\n", journalPath_.Safe(), GetLastError());
  else
    file_ = file;
  if (!Write(kHeader || STRING("\r\nproduct ") || product || "\r\ninstalldir " || installDir || "\r\n")) {
    Unlock();
    Logit("SETUP::CopyJournal cannot start a journal in %s\n", runFolder_.Safe());
    FILENAME(journalPath_).Remove();
    return false;
  }
  active_ = true;
  Logit("SETUP::CopyJournal begins in %s for %s\n", runFolder_.Safe(), installDir.Safe());
  // The install folder and the folders above it are made before the first entry is written.
  if (!Prepare(installDir || "\\")) {
    active_ = false;
    Unlock();
    return false;
  }
  return true;
}

bool COPYJOURNAL::Plan(const STRING& path, const FILENAME& target, std::vector<JOURNALENTRY>* added) {
  bool directory = path.HasText() && (path.At(path.StrLen - 1) == '/' || path.At(path.StrLen - 1) == '\\');
  bool ownFolder = MissingFolders(directory ? target : target.GetPath(), added);
  if (directory) return false;
  // A file in a folder of this run's is new, whatever the disk says.
  if (ownFolder || !target.Exists()) {
    added->push_back({JOURNALENTRY::NEWFILE, target, STRING()});
    return false;
  }
  return true;
}

bool COPYJOURNAL::Prepare(const STRING& path) {
  if (!active_) return true;
  FILENAME target(path);
  if (recorded_.count(Key(target))) return true;  // its first state is already recorded

  std::vector<JOURNALENTRY> added;
  bool existing = Plan(path, target, &added);
  if (!Record(added)) return false;
  // A folder in the way needs nothing kept.
  if (!existing || target.IsDirectory()) return true;

  STRING kept;
  do kept = Number((unsigned long)++keptCount_);
  while (FILENAME(Joined(Joined(runFolder_, kKeptName), kept.Safe())).Exists());
  STRING copy = Joined(Joined(runFolder_, kKeptName), kept.Safe());
  // A copy, not a move: the file stays in place for the protected and ask-list decisions and
  // for the extraction itself, which then behaves as without a journal.
  if (!CopyFileA(target.Safe(), copy.Safe(), FALSE)) {
    Logit("SETUP::CopyJournal cannot keep %s aside as %s (error %lu): it is not overwritten\n",
          target.Safe(), copy.Safe(), GetLastError());
    FILENAME(copy).Remove();
    return false;
  }
  if (!Record({{JOURNALENTRY::KEPTFILE, target, kept}})) {
    FILENAME(copy).SetReadOnly(false);
    FILENAME(copy).Remove();
    return false;
  }
  return true;
}

// Recording ahead keeps the journal's promise: the lines of a group are flushed before any of
// its files or folders is made, so after a crash at any point every change on the disk has its
// line. A line may announce more than happened (the copy stopped first, or the entry was left
// alone); the rollback removes only what is there, and folders only when empty.
bool COPYJOURNAL::Expect(const std::vector<STRING>& paths) {
  if (!active_) return true;
  std::vector<JOURNALENTRY> added;
  std::unordered_set<std::string> seen;
  for (const STRING& path : paths) {
    FILENAME target(path);
    std::string key = Key(target);
    if (recorded_.count(key) || !seen.insert(key).second) continue;
    Plan(path, target, &added);  // files that exist are kept aside by their own Prepare
  }
  return Record(added);
}

void COPYJOURNAL::ServiceStopped() {
  if (!active_) return;
  run_.ServiceStopped = true;
  Append("service");
}

void COPYJOURNAL::RemoveRunFolder(const STRING& runFolder, bool afterRestart) {
  STRING kept = Joined(runFolder, kKeptName);
  // The journal goes first: from here on there is no unfinished run.
  FILENAME(Joined(runFolder, kJournalName)).Remove();
  if (afterRestart) {
    // The kept files still to be put back are moved by the restart before these deletions.
    AtRestart(kept, nullptr);
    AtRestart(runFolder, nullptr);
    return;
  }
  DeleteFiles(kept);
  FILENAME(kept).RmDir();
  DeleteFiles(runFolder);
  if (!FILENAME(runFolder).RmDir()) Logit("SETUP::CopyJournal cannot remove %s\n", runFolder.Safe());
  RemoveEmptyBase(FILENAME(runFolder).GetPath());
}

void COPYJOURNAL::RemoveEmptyBase(const STRING& base) {
  FILENAME folder(base);
  // Only the folder of all run folders (or one made in its place), and only when empty.
  if (!IsOwnOrFresh(folder.GetName(), FILENAME(BaseFolder()).GetName())) return;
  if (RemoveDirectoryA(folder.Safe())) Logit("SETUP::CopyJournal removed the empty %s\n", folder.Safe());
}

COPYJOURNAL::~COPYJOURNAL() { Unlock(); }

void COPYJOURNAL::Unlock() {
  if (lock_) CloseHandle(static_cast<HANDLE>(lock_));
  lock_ = nullptr;
  if (file_) CloseHandle(static_cast<HANDLE>(file_));
  file_ = nullptr;
}

void COPYJOURNAL::Commit() {
  if (!active_) return;
  active_ = false;
  Unlock();
  Logit("SETUP::CopyJournal committed: %d changes, %d kept files deleted\n", (int)run_.Entries.size(),
        keptCount_);
  RemoveRunFolder(runFolder_, false);
}

bool COPYJOURNAL::Rollback() {
  if (!active_) return true;
  active_ = false;
  Unlock();
  return Undo(runFolder_, run_);
}

bool COPYJOURNAL::Undo(const STRING& runFolder, const JOURNALRUN& run) {
  Logit("SETUP::CopyJournal rolls back %d changes in %s\n", (int)run.Entries.size(),
        run.InstallDir.Safe());
  bool complete = true;   // everything undone now
  bool registered = true; // what was not is registered for the next restart
  bool keptPending = false;
  for (size_t i = run.Entries.size(); i-- > 0;) {
    const JOURNALENTRY& e = run.Entries[i];
    FILENAME path(e.Path);
    if (e.Kind == JOURNALENTRY::NEWFILE) {
      if (!path.Exists() || path.IsDirectory()) continue;
      path.SetReadOnly(false);
      if (path.Remove()) {
        Logit("SETUP::CopyJournal removed %s\n", path.Safe());
      } else {
        Logit("SETUP::CopyJournal cannot remove %s (error %lu)\n", path.Safe(), GetLastError());
        complete = false;
        registered = AtRestart(path, nullptr) && registered;
      }
    } else if (e.Kind == JOURNALENTRY::KEPTFILE) {
      STRING copy = Joined(Joined(runFolder, kKeptName), e.Kept.Safe());
      if (!FILENAME(copy).Exists()) {
        // An earlier attempt of this rollback put it back already.
        Logit("SETUP::CopyJournal %s was put back before\n", path.Safe());
        continue;
      }
      if (path.Exists() && !path.IsDirectory()) path.SetReadOnly(false);
      if (MoveFileExA(copy.Safe(), path.Safe(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        Logit("SETUP::CopyJournal put back %s\n", path.Safe());
      } else {
        Logit("SETUP::CopyJournal cannot put back %s (error %lu)\n", path.Safe(), GetLastError());
        complete = false;
        keptPending = true;
        registered = AtRestart(copy, path.Safe()) && registered;
      }
    } else if (path.IsDirectory()) {
      if (path.RmDir()) {
        Logit("SETUP::CopyJournal removed folder %s\n", path.Safe());
      } else if (!complete) {
        // It may hold a file whose deletion waits for the restart.
        AtRestart(path, nullptr);
      } else {
        Logit("SETUP::CopyJournal folder %s is not empty: left\n", path.Safe());
      }
    }
  }
  if (!registered) {
    // Kept with its journal, so that the next start of the setup tries again.
    Logit("SETUP::CopyJournal rollback unfinished: %s stays for the next start\n", runFolder.Safe());
    return false;
  }
  RemoveRunFolder(runFolder, keptPending);
  Logit("SETUP::CopyJournal rollback %s\n", complete ? "complete" : "completes at the next restart");
  return complete;
}

bool COPYJOURNAL::Recover(const STRING& product, bool* serviceStopped, STRING* installDir) {
  *serviceStopped = false;
  bool found = false;
  FILENAME standard(BaseFolder());
  for (const STRING& base : OwnFolders(standard.GetPath(), standard.GetName())) {
    // A folder that someone else could have written to is not read, nor deleted through.
    STRING why = JOURNALFOLDER::Check(base);
    if (why.HasText()) {
      Logit("SETUP::Install journal folder %s left alone: %s\n", base.Safe(), why.Safe());
      continue;
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(Joined(base, "*").Safe(), &entry);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || entry.cFileName[0] == '.') continue;
      STRING folder = Joined(base, entry.cFileName);
      STRING journal = Joined(folder, kJournalName);
      if (!FILENAME(journal).Exists()) continue;
      why = JOURNALFOLDER::Check(folder);
      if (why.HasText()) {
        Logit("SETUP::Install setup journal %s left alone: %s\n", journal.Safe(), why.Safe());
        continue;
      }
      BINARY text;
      JOURNALRUN run;
      bool ours = IsOwnOrFresh(STRING(entry.cFileName), FolderName(product));
      if (!text.Load(journal, "rb") || !Parse(text, &run)) {
        Logit("SETUP::Install unreadable setup journal %s: left alone\n", journal.Safe());
        continue;
      }
      // The lock goes with the process that held it, so only a live run still holds it.
      HANDLE lock = CreateFileA(Joined(folder, kLockName).Safe(), GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
      if (lock == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        Logit("SETUP::Install copy of %s into %s is still running: left alone\n", run.Product.Safe(),
              run.InstallDir.Safe());
        continue;
      }
      if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
      if (!ours || !SamePath(run.Product, product)) {
        Logit("SETUP::Install unfinished copy of %s into %s: another product, left alone\n",
              run.Product.Safe(), run.InstallDir.Safe());
        continue;
      }
      // Checked before it is obeyed: a journal that names anything a copy of this product
      // cannot have written is refused as a whole.
      why = Refusal(run, product);
      if (why.IsNull() && !SYSTEMFOLDERS().IsProductFolder(run.InstallDir))
        why.Format("its install folder %s is not a folder of its own", run.InstallDir.Safe());
      if (why.HasText()) {
        Logit("SETUP::Install setup journal %s refused, nothing changed: %s\n", journal.Safe(), why.Safe());
        continue;
      }
      Logit("SETUP::Install unfinished copy of %s into %s found: rolling it back\n", run.Product.Safe(),
            run.InstallDir.Safe());
      Undo(folder, run);
      found = true;
      *serviceStopped = run.ServiceStopped;
      *installDir = run.InstallDir;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    RemoveEmptyBase(base);
  }
  return found;
}
