#include "bundle/setupbundle.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "archive/peimage.h"
#include "archive/ziparchive.h"
#include "archive/zipbundle.h"
#include "archive/zipsource.h"
#include "archive/zipverify.h"
#include "archive/zipwriter.h"
#include "core/wholefile.h"

namespace {

// The two files without which the packed folder cannot install anything.
const char* const kRequired[] = {"setup.exe", "setup.cfg"};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

std::string Kilobytes(uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KB"; }

// A path in one spelling for every way of naming it, so that the output is never packed into
// itself.
std::string FullPath(const std::string& path) {
#ifdef _WIN32
  char full[_MAX_PATH];
  if (!_fullpath(full, path.c_str(), sizeof full)) return path;
  std::string result = Lower(full);
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
#else
  char* full = realpath(path.c_str(), nullptr);
  if (!full) return path;
  std::string result(full);
  free(full);
  return result;
#endif
}

}  // namespace

bool BuildBundle(const std::vector<uint8_t>& program, const std::vector<BUNDLEFILE>& files,
                 std::vector<uint8_t>* bundle, std::string* error, std::vector<std::string>* notes) {
  ZIPMEMORYSOURCE source(program.data(), program.size());
  PEIMAGE image;
  if (!image.Read(source)) {
    *error = "setup.exe is not a Windows program";
    return false;
  }
  uint64_t appendedEnd = image.AppendedEnd(program.size());
  if (appendedEnd > image.imageEnd) {
    *error = "setup.exe carries " + std::to_string(appendedEnd - image.imageEnd) +
             " bytes behind its program (a bundle already?): pack the folder with the plain setup.exe";
    return false;
  }
  // The program part ends with its image: a signature would cover only the program, and the
  // bundle is signed as a whole after packing.
  std::vector<uint8_t> stub(program.begin(), program.begin() + (size_t)image.imageEnd);
  if (image.certOffset) {
    for (size_t i = 0; i < 8; i++) stub[(size_t)image.certEntry + i] = 0;
    notes->push_back("setup.exe's own signature is left out of the bundle's program (it stays on the packed setup.exe); sign the bundle");
  }
  ZIPWRITER writer(stub.size());
  for (const BUNDLEFILE& file : files) {
    if (!writer.Add(file.name, file.data.data(), file.data.size(), file.dosDate, file.dosTime)) {
      *error = writer.Error();
      return false;
    }
  }
  std::vector<uint8_t> archive;
  if (!writer.Finish(ZIPBUNDLE::kMarker, &archive)) {
    *error = writer.Error();
    return false;
  }
  for (size_t i = 0; i < files.size(); i++)
    notes->push_back("  " + files[i].name + "  " + Kilobytes(files[i].data.size()) + "  " +
                     (writer.Methods()[i] == 8 ? "deflated" : "stored"));
  *bundle = std::move(stub);
  bundle->insert(bundle->end(), archive.begin(), archive.end());
  return true;
}

bool SETUPBUNDLE::Fail(const std::string& why) {
  Note("setupbundle: error: " + why);
  return false;
}

bool SETUPBUNDLE::List(const std::string& relative, std::vector<BUNDLEFILE>* files) {
  std::string dirPath = relative.empty() ? folder_ : folder_ + "/" + relative;
  DIR* dir = opendir(dirPath.c_str());
  if (!dir) return Fail(dirPath + " cannot be read");
  std::vector<std::string> names;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // The same archive for the same folder on every system.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = dirPath + "/" + name;
    std::string entry = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Fail(path + " cannot be read");
    if (S_ISDIR(st.st_mode)) {
      if (!List(entry, files)) return false;
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (FullPath(path) == FullPath(output_)) {
      Note("setupbundle: " + entry + " is the output: not packed");
      continue;
    }
    BUNDLEFILE file;
    file.name = entry;
    if (!ReadWholeFile(path, &file.data)) return Fail(path + " cannot be read");
    time_t modified = st.st_mtime;
    struct tm* local = localtime(&modified);
    if (local)
      ZipDosDateTime(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
                     local->tm_sec, &file.dosDate, &file.dosTime);
    files->push_back(std::move(file));
  }
  return true;
}

bool SETUPBUNDLE::CheckWritten(const std::vector<uint8_t>& bundle, size_t fileCount) {
  ZIPMEMORYSOURCE source(bundle.data(), bundle.size());
  ZIPARCHIVE archive;
  std::string why;
  if (ZIPBUNDLE::Examine(source, archive, &why) != ZIPBUNDLE::BUNDLE)
    return Fail("the bundle written is not read back as one: " + why);
  if (archive.Count() != fileCount) return Fail("the bundle written lists another number of files");
  std::vector<ZIPFAULT> faults = ZipVerify(archive);
  if (!faults.empty())
    return Fail("the bundle written does not decode: " + archive.Entry(faults[0].index).name + ": " + faults[0].reason);
  return true;
}

bool SETUPBUNDLE::Run() {
  report_.clear();
  std::vector<BUNDLEFILE> files;
  if (!List("", &files)) return false;
  for (const char* required : kRequired) {
    bool found = std::any_of(files.begin(), files.end(),
                             [&](const BUNDLEFILE& f) { return Lower(f.name) == required; });
    if (!found)
      return Fail(folder_ + " holds no " + required + ": not a distribution folder (it needs setup.exe and setup.cfg)");
  }
  const BUNDLEFILE& program = *std::find_if(files.begin(), files.end(),
                                            [](const BUNDLEFILE& f) { return Lower(f.name) == "setup.exe"; });
  std::vector<uint8_t> bundle;
  std::string error;
  std::vector<std::string> notes;
  if (!BuildBundle(program.data, files, &bundle, &error, &notes)) return Fail(error);
  if (!CheckWritten(bundle, files.size())) return false;
  FILE* out = fopen(output_.c_str(), "wb");
  if (!out) return Fail(output_ + " cannot be written");
  bool written = fwrite(bundle.data(), 1, bundle.size(), out) == bundle.size();
  written = fclose(out) == 0 && written;
  if (!written) {
    remove(output_.c_str());
    return Fail(output_ + " cannot be written (disk full?)");
  }
  Note("setupbundle: packed " + std::to_string(files.size()) + " files of " + folder_ + ":");
  for (const std::string& note : notes) Note(note);
  Note("setupbundle: wrote " + output_ + " (" + std::to_string(bundle.size()) + " bytes), read back and decoded");
  return true;
}
