#include "archive/zipextract.h"

#include <cctype>
#include <new>
#include <unordered_map>

#include "archive/zipmatch.h"
#include "archive/zipmethods.h"
#include "archive/zipnames.h"
#include "archive/zipsupport.h"

namespace {

// Whether two paths name one file on a file system that ignores the case of ASCII letters.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

// Why the reader cannot extract `e` at all, with the result code; empty when it can.
std::string Refusal(const ZIPENTRY& e, int* result) {
  std::string why;
  *result = ZipEntrySupport(e, &why);
  return why;
}

const char* DecodeFailure(int result, bool overflow) {
  switch (result) {
    case ZIP_NOMEMORY: return "not enough memory for the method's tables";
    case ZIP_WRITEFAILED: return "write error (disk full?)";
    case ZIP_UNSUPPORTED: return "unsupported compression method";
    default: return overflow ? "data longer than the stated size" : "invalid compressed data";
  }
}

}  // namespace

int ZIPEXTRACTOR::Report(const ZIPENTRY& entry, int result, const char* what) {
  std::string text = "error: " + entry.name + ": " + what;
  target_.Message(true, text.c_str());
  return result;
}

std::string ZIPEXTRACTOR::Join(const std::string& base, const std::string& component) const {
  if (base.empty()) return component;
  char last = base.back();
  if (last == '/' || last == '\\' || last == target_.Separator()) return base + component;
  return base + target_.Separator() + component;
}

int ZIPEXTRACTOR::SetDestination(const std::string& directory) {
  std::string chosen = directory.empty() ? std::string(".") : directory;
  if (chosen != destination_) {
    // Files made ahead belong to the old destination.
    target_.DiscardAhead();
    plannedTo_ = 0;
    contested_.clear();
  }
  destination_ = chosen;
  if (!known_.count(destination_)) {
    if (!target_.DirectoryExists(destination_) && !target_.MakeDirectory(destination_)) {
      std::string text = "error: cannot create the destination directory " + destination_;
      target_.Message(true, text.c_str());
      return ZIP_CREATEFAILED;
    }
    known_.insert(destination_);
  }
  fat_ = target_.FileSystemName(destination_).compare(0, 3, "FAT") == 0;
  return ZIP_OK;
}

int ZIPEXTRACTOR::ExtractEntry(size_t index) {
  const ZIPENTRY& e = archive_.Entry(index);
  if (e.volumeLabel) return ZIP_OK;
  int refused = ZIP_OK;
  std::string why = Refusal(e, &refused);
  if (!why.empty()) return Report(e, refused, why.c_str());

  bool inOrder = lastIndex_ != SIZE_MAX && index == lastIndex_ + 1;
  // An entry passed over (its owner left it alone) keeps the files made ahead of the next.
  bool forward = lastIndex_ != SIZE_MAX && index > lastIndex_ && index <= plannedTo_ + 1;
  lastIndex_ = index;
  std::unique_ptr<ZIPDECODED> ahead = Ahead(index, inOrder);
  uint64_t data = 0;
  int rc = ahead ? ahead->located : archive_.LocateData(index, &data);
  if (rc != ZIP_OK) return Report(e, rc, ahead ? ahead->locateError.c_str() : archive_.Error().c_str());

  ZIPPATH path;
  const char* reason = "";
  if (!ZipMapName(e.name, fat_, &path, &reason)) {
    std::string what = std::string("refused, the path would leave the destination (") + reason + ")";
    return Report(e, ZIP_REFUSED, what.c_str());
  }
  std::vector<std::string> folders;
  std::string full = FullPath(path, &folders);
  PlanFiles(index, inOrder || forward, full);
  std::string failed;
  if (!path.directory && target_.OpenAhead(full)) {
    // Made ahead: its folders exist.
    known_.insert(folders.begin(), folders.end());
  } else if (!MakeDirectories(folders, &failed)) {
    return Report(e, ZIP_CREATEFAILED, ("cannot create the directory " + failed).c_str());
  } else if (path.directory) {
    return ZIP_OK;
  } else if (!target_.OpenOutput(full)) {
    // A directory known from before may have gone since: check them all once more. And a file
    // being made ahead for a later entry of the same name holds it open.
    known_.clear();
    target_.DiscardAhead();
    if (SetDestination(destination_) != ZIP_OK || !MakeDirectories(folders, &failed) ||
        !target_.OpenOutput(full))
      return Report(e, ZIP_CREATEFAILED, ("cannot create " + full).c_str());
  }
  const char* failure = nullptr;
  bool written;
  uint64_t count;
  uint32_t crc;
  if (ahead) {
    // Decoded ahead: written as the stream would have written it, in one piece.
    rc = ahead->result;
    if (rc != ZIP_OK) failure = DecodeFailure(rc, ahead->overflow);
    written = ahead->data.empty() || target_.Write(ahead->data.data(), ahead->data.size());
    count = ahead->count;
    crc = ahead->crc;
    prefetch_->Recycle(std::move(ahead));
    decodedAhead_++;
  } else {
    if (!inputBuffer_) inputBuffer_.reset(new (std::nothrow) uint8_t[ZIPINPUT::kBlockSize]);
    if (!outputBuffer_) outputBuffer_.reset(new (std::nothrow) uint8_t[ZIPOUTPUT::kBufferSize]);
    ZIPINPUT input(archive_.Source(), data, e.compressedSize, inputBuffer_.get());
    ZIPOUTPUT output(&target_, e.uncompressedSize, outputBuffer_.get());
    bool noBuffers = input.AllocFailed() || output.AllocFailed();
    if (noBuffers) {
      rc = ZIP_NOMEMORY;
      failure = "not enough memory";
    } else {
      rc = ZipDecode(e.method, e.flags, input, output);
      if (rc != ZIP_OK) failure = DecodeFailure(rc, output.Overflow());
    }
    written = noBuffers || output.Finish();
    count = output.Count();
    crc = output.Crc();
  }
  if (!written && rc == ZIP_OK) {
    rc = ZIP_WRITEFAILED;
    failure = "write error (disk full?)";
  }
  if (rc == ZIP_OK && count != e.uncompressedSize) {
    rc = ZIP_BADDATA;
    failure = "data shorter than the stated size";
  }
  if (rc == ZIP_OK && crc != e.crc) {
    rc = ZIP_BADDATA;
    failure = "bad CRC";
  }
  // The file stays as written, also after a failure; its time and attributes follow the entry.
  unsigned attributes = (e.externalAttributes & (ZIPATTR_HIDDEN | ZIPATTR_SYSTEM)) | ZIPATTR_ARCHIVE;
  if (!target_.CloseOutput(e.dosDate, e.dosTime, attributes) && rc == ZIP_OK) {
    rc = ZIP_WRITEFAILED;
    failure = "cannot close the file";
  }
  return failure ? Report(e, rc, failure) : rc;
}

std::string ZIPEXTRACTOR::FullPath(const ZIPPATH& path, std::vector<std::string>* folders) const {
  std::string full = destination_;
  size_t dirs = path.directory ? path.components.size() : path.components.size() - 1;
  for (size_t i = 0; i < path.components.size(); i++) {
    full = Join(full, path.components[i]);
    if (i < dirs) folders->push_back(full);
  }
  return full;
}

void ZIPEXTRACTOR::PlanFiles(size_t index, bool forward, const std::string& current) {
  if (!prefetchAllowed_ || !target_.CanCreateAhead()) return;
  if (!forward) {
    target_.DiscardAhead();
    plannedTo_ = index;
    return;
  }
  // A few files ahead: enough to keep the making of files busy, not a pile of empty files.
  const size_t kFilesAhead = 8;
  size_t end = index + 1 + kFilesAhead < archive_.Count() ? index + 1 + kFilesAhead : archive_.Count();
  for (size_t j = plannedTo_ + 1 > index + 1 ? plannedTo_ + 1 : index + 1; j < end; j++) {
    plannedTo_ = j;
    const ZIPENTRY& e = archive_.Entry(j);
    // Only files that ExtractEntry will open.
    int refused = ZIP_OK;
    if (e.volumeLabel || e.IsDirectory() || !Refusal(e, &refused).empty()) continue;
    ZIPPATH path;
    const char* reason = "";
    if (!ZipMapName(e.name, fat_, &path, &reason) || path.directory) continue;
    if (aheadFilter_ && !aheadFilter_(aheadContext_, j)) continue;
    std::vector<std::string> folders;
    std::string full = FullPath(path, &folders);
    // A later entry of the current one's name would be made while this one opens its file.
    if (SameName(full, current) || Contested(j)) continue;
    target_.CreateAhead(full, folders);
  }
}

std::string ZIPEXTRACTOR::FoldedName(const std::string& path) {
  std::string folded(path);
  for (char& c : folded) c = (char)std::tolower((unsigned char)c);
  return folded;
}

bool ZIPEXTRACTOR::Contested(size_t index) {
  if (contested_.size() != archive_.Count()) {
    // Every file's path with its count, and every folder an entry makes or needs.
    std::vector<std::string> fulls(archive_.Count());
    std::vector<std::vector<std::string>> folders(archive_.Count());
    std::unordered_map<std::string, int> files;
    std::unordered_set<std::string> allFolders;
    for (size_t i = 0; i < archive_.Count(); i++) {
      const ZIPENTRY& e = archive_.Entry(i);
      ZIPPATH path;
      const char* reason = "";
      if (e.volumeLabel || !ZipMapName(e.name, fat_, &path, &reason)) continue;
      fulls[i] = FoldedName(FullPath(path, &folders[i]));
      for (std::string& folder : folders[i]) folder = FoldedName(folder);
      if (path.directory) {
        allFolders.insert(fulls[i]);
        fulls[i].clear();
      } else {
        files[fulls[i]]++;
      }
      allFolders.insert(folders[i].begin(), folders[i].end());
    }
    contested_.assign(archive_.Count(), false);
    for (size_t i = 0; i < archive_.Count(); i++) {
      if (fulls[i].empty()) continue;
      bool contested = files[fulls[i]] > 1 || allFolders.count(fulls[i]) > 0;
      for (const std::string& folder : folders[i]) contested = contested || files.count(folder) > 0;
      contested_[i] = contested;
    }
  }
  return contested_[index];
}

std::unique_ptr<ZIPDECODED> ZIPEXTRACTOR::Ahead(size_t index, bool inOrder) {
  if (!prefetchAllowed_) return nullptr;
  bool passed = false;
  std::unique_ptr<ZIPDECODED> got;
  if (prefetch_) got = prefetch_->Take(index, &passed);
  // Started (or started again after a jump) only for entries asked for in order.
  if (!got && !passed && (prefetch_ || inOrder) && index + 1 < archive_.Count()) {
    prefetch_.reset();
    prefetch_.reset(new (std::nothrow) ZIPPREFETCH(archive_, archive_.Source().Reopen(), index + 1));
  }
  return got;
}

bool ZIPEXTRACTOR::MakeDirectories(const std::vector<std::string>& folders, std::string* failed) {
  for (const std::string& folder : folders) {
    if (known_.count(folder)) continue;
    // Made first, looked at only when it was there: a look-up of a missing name costs as much
    // as making it.
    if (!target_.MakeDirectory(folder)) {
      *failed = folder;
      return false;
    }
    known_.insert(folder);
  }
  return true;
}

int ZIPEXTRACTOR::ExtractList(const std::vector<size_t>& entries, const char* what) {
  if (entries.empty()) {
    target_.Message(true, ("caution: filename not matched: " + std::string(what)).c_str());
    return ZIP_NOMATCH;
  }
  int result = ZIP_OK;
  for (size_t i : entries) result = ZipWorse(result, ExtractEntry(i));
  return result;
}

int ZIPEXTRACTOR::ExtractMatching(const char* pattern) {
  std::vector<size_t> chosen;
  if (!pattern) return ZIP_NOMATCH;
  if (!ZipIsPattern(pattern)) {
    archive_.FindNamed(pattern, &chosen);
  } else {
    for (size_t i = 0; i < archive_.Count(); i++)
      if (ZipMatch(pattern, archive_.Entry(i).name.c_str(), archive_.Entry(i).lowerCase))
        chosen.push_back(i);
  }
  return ExtractList(chosen, pattern);
}

int ZIPEXTRACTOR::ExtractNamed(const char* name) {
  std::vector<size_t> chosen;
  archive_.FindNamed(name, &chosen);
  return ExtractList(chosen, name ? name : "");
}
