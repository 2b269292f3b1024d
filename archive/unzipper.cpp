#include "archive/unzipper.h"

#include <windows.h>

#include <climits>
#include <cstring>

#include "archive/ziparchive.h"
#include "archive/zipextract.h"
#include "archive/zipmatch.h"
#include "archive/zipnames.h"
#include "archive/zipreader.h"
#include "archive/zipresult.h"
#include "archive/ziptarget_win32.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "toolkit/msgbox.h"

namespace {

void Slashes(STRING& s) {
  for (int i = 0; i < s.StrLen; i++)
    if (s.Buffer[i] == '\\') s.Buffer[i] = '/';
}

int ClampToInt(uint64_t value) { return value > (uint64_t)INT_MAX ? INT_MAX : (int)value; }

}  // namespace

UNZIPPER::UNZIPPER(const char* archiveName, const char* askList, const char* protectedList)
    : askList_(askList), protectedList_(protectedList),
      archive_(new ZIPARCHIVE), target_(new ZIPWIN32TARGET),
      extractor_(new ZIPEXTRACTOR(*archive_, *target_)) {
  lstrcpynA(archiveName_, archiveName ? archiveName : "", sizeof archiveName_);
  Slashes(askList_);
  Slashes(protectedList_);
  target_->printListing = false;  // the copy step reads the table, nobody reads the lines
  // The copy step asks for the entries in the listing's order: they are decoded ahead.
  extractor_->SetPrefetch(true);
  extractor_->SetAheadFilter(&UNZIPPER::MayMakeAhead, this);
  gZipListing.Clear();
  int error = archive_->Open(archiveName_);
  if (error == ZIP_OK) {
    opened_ = true;
    // The reader turns "\" in entry names into "/" as it reads them.
    ZipList(*archive_, *target_, gZipListing);
  } else {
    target_->Message(true, ("error: " + std::string(archiveName_) + ": " + archive_->Error()).c_str());
  }
  Assert(error == ZIP_OK, "error==FALSE", "unzipper", 88, nullptr, 0);
  Logit("UNZIPPER::UNZIPPER %s entries=%d total=%llu result=%d\n", archiveName_,
        (int)gZipListing.names.size(), (unsigned long long)gZipListing.total, error);
}

UNZIPPER::~UNZIPPER() = default;

int UNZIPPER::Entry(int index, char* name) const {
  if (index < 0 || (size_t)index >= gZipListing.names.size()) {
    name[0] = 0;
    return 0;
  }
  lstrcpynA(name, gZipListing.names[(size_t)index].c_str(), 260);
  return ClampToInt(gZipListing.sizes[(size_t)index]);
}

int UNZIPPER::First(char* name) {
  cursor_ = 1;
  return Entry(0, name);
}

int UNZIPPER::Next(char* name) { return Entry(cursor_++, name); }

int UNZIPPER::Total() const { return ClampToInt(gZipListing.total); }

STRING UNZIPPER::TargetPath(const STRING& destination, const STRING& written) {
  STRING path(destination);
  if (path.IsEmpty() || path.At(path.StrLen - 1) != '\\') path.Append("\\");
  path.Append(written);
  return path;
}

STRING UNZIPPER::WrittenName(const char* entry, const char* destination, const char** why) {
  const char* reason = "";
  // The extractor maps names for the volume it writes to in the same way.
  bool fat = target_->FileSystemName(destination ? destination : "").compare(0, 3, "FAT") == 0;
  ZIPPATH path;
  if (!ZipMapName(entry ? entry : "", fat, &path, &reason)) {
    if (why) *why = reason;
    return STRING();
  }
  std::string written;
  for (const std::string& component : path.components) {
    if (!written.empty()) written += '/';
    written += component;
  }
  if (path.directory) written += '/';
  return STRING(written.c_str());
}

void UNZIPPER::CreateAncestors(const STRING& destination, ZIPWIN32TARGET& target) {
  // Every directory above the destination; the reader makes the destination itself.
  for (int i = 0; i < destination.StrLen; i++) {
    char c = destination.Buffer[i];
    if ((c == '\\' || c == '/') && i != 2 && i > 0)
      target.MakeDirectory(std::string(destination.Buffer, (size_t)i));
  }
}

bool UNZIPPER::Protects(const STRING& item, const STRING& entry) {
  STRING pattern = item.Token(0, ";", TOKEN_NOTNULL);
  if (pattern.IsEmpty()) return false;
  bool wild = pattern.Find("*") || pattern.Find("?");
  return wild ? ZipMatch(pattern.Safe(), entry.Safe(), true) : STRING::Compare(pattern.Safe(), entry.Safe()) == 0;
}

bool UNZIPPER::AsksAbout(const STRING& item, const STRING& entry) {
  return STRING::Compare(item.Token(0, ";", TOKEN_NOTNULL).Safe(), entry.Safe()) == 0;
}

bool UNZIPPER::ListProtects(const STRING& protectedList, const STRING& entry, STRING* item) {
  STRING list(protectedList), name(entry);
  list.MakeNotNull();
  name.MakeNotNull();
  Slashes(list);
  Slashes(name);
  for (int i = 0;; i++) {
    STRING one = list.Token(i, "|");
    if (one.IsNull()) return false;
    if (!Protects(one, name)) continue;
    if (item) *item = one.Token(0, ";", TOKEN_NOTNULL);
    return true;
  }
}

bool UNZIPPER::IsProtected(const STRING& entry, const STRING& written, const STRING& destination) const {
  bool result = false;
  for (int i = 0;; i++) {
    STRING item = protectedList_.Token(i, "|");
    if (item.IsNull()) break;
    if ((Protects(item, entry) || Protects(item, written)) &&
        FILENAME(TargetPath(destination, written)).Exists()) {
      Logit("UNZIPPER::Extract %s is protected by %s\n", entry.Safe(), item.Token(0, ";", TOKEN_NOTNULL).Safe());
      result = true;
    }
  }
  return result;
}

bool UNZIPPER::MayMakeAhead(void* context, size_t index) {
  UNZIPPER& u = *static_cast<UNZIPPER*>(context);
  STRING entry(u.archive_->Entry(index).name.c_str());
  STRING written = u.WrittenName(entry.Safe(), u.destination_.Safe());
  if (written.IsNull()) return false;
  // Both lists decide by whether the file exists: their entries' files are made in turn.
  STRING item;
  for (int i = 0; !(item = u.protectedList_.Token(i, "|")).IsNull(); i++)
    if (Protects(item, entry) || Protects(item, written)) return false;
  for (int i = 0; !(item = u.askList_.Token(i, "|")).IsNull(); i++)
    if (AsksAbout(item, entry) || AsksAbout(item, written)) return false;
  // The guard hears of the file before it is made, instead of in turn.
  if (!u.guard_) return true;
  STRING target = TargetPath(u.destination_, written);
  if (u.guardedAhead_.count(target.Safe())) return true;
  if (!u.guard_(u.guardContext_, target.Safe())) return false;
  u.guardedAhead_.insert(target.Safe());
  return true;
}

bool UNZIPPER::AskOverwrite(const STRING& entry, const STRING& written, const STRING& destination) const {
  for (int i = 0;; i++) {
    STRING item = askList_.Token(i, "|");
    if (item.IsNull()) break;
    if (!AsksAbout(item, entry) && !AsksAbout(item, written)) continue;
    if (!FILENAME(TargetPath(destination, written)).Exists()) continue;
    STRING display = item.Token(1, ";");
    if (display.IsNull()) display = entry;
    // The question holds one "%s"; filled as text so a "%" in a name is harmless.
    STRING text = OSYS::GetStringFromResource(IDS_UNZIP_ASK_OVERWRITE);
    int at = text.Pos("%s");
    if (at >= 0) {
      text.Delete(2, at);
      text.Insert(display.Safe(), at);
    }
    STRING caption = OSYS::GetStringFromResource(IDS_UNZIP_ASK_CAPTION);
    // Silently the file on the disk stays: it may hold the user's own changes.
    bool yes = WINOXLAN::YesNoMsgBox(GetActiveWindow(), caption.Safe(), text.Safe(), false);
    Logit("UNZIPPER::Extract asked about %s: %s\n", entry.Safe(), yes ? "yes" : "no");
    return yes;
  }
  return true;
}

bool UNZIPPER::Extract(const char* entryName, const char* destination, int* proceeded) {
  STRING entry(entryName ? entryName : "");
  STRING dest(destination ? destination : "");
  // Judged once, before anything is made, kept or asked: a refused entry touches nothing.
  const char* why = "";
  STRING written = WrittenName(entry.Safe(), dest.Safe(), &why);
  if (written.IsNull()) {
    if (proceeded) *proceeded = 0;
    Logit("UNZIPPER::Extract %s refused: its name would leave %s (%s)\n", entry.Safe(), dest.Safe(), why);
    return false;
  }
  bool known = knownDestination_.HasText() && strcmp(knownDestination_.Safe(), dest.Safe()) == 0;
  if (!known && !target_->DirectoryExists(dest.Safe())) CreateAncestors(dest, *target_);

  int proceed = 1;
  if (IsProtected(entry, written, dest)) proceed = 0;
  if (proceed && !AskOverwrite(entry, written, dest)) proceed = 0;

  int result = ZIP_OK;
  DWORD systemError = 0;
  target_->ClearError();
  if (proceed) {
    destination_ = dest;
    STRING target = TargetPath(dest, written);
    if (!opened_) {
      result = ZIP_BADARCHIVE;
    } else if (guard_ && !guardedAhead_.erase(target.Safe()) && !guard_(guardContext_, target.Safe())) {
      // The guard's own failure: the file could not be kept aside (in use, access denied).
      systemError = GetLastError();
      result = ZIP_CREATEFAILED;
    } else {
      result = extractor_->SetDestination(dest.Safe());
      if (result == ZIP_OK) {
        // The entry of exactly this name; a name that no entry has is taken as a pattern. Of
        // several entries with one name only the last is written: it is the file that would
        // remain, and the copy step, which extracts every listed name, stays linear.
        std::vector<size_t> named;
        archive_->FindNamed(entry.Safe(), &named);
        result = named.empty() ? extractor_->ExtractMatching(entry.Safe())
                               : extractor_->ExtractEntry(named.back());
      }
    }
  }
  if (proceeded) *proceeded = proceed;
  if (result != ZIP_OK) {
    lastResult_ = result;
    lastSystemError_ = target_->LastError() ? target_->LastError() : systemError;
  }
  // After a failure the destination may be what went missing: it is looked at again.
  if (proceed && result == ZIP_OK)
    knownDestination_ = dest;
  else
    knownDestination_.Clear();
  Logit("UNZIPPER::Extract %s into %s proceeded=%d result=%d\n", entry.Safe(), dest.Safe(), proceed,
        result);
  return result == ZIP_OK;
}
