#include "check/manifestwriter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "check/setupcheck.h"
#include "core/wholefile.h"
#include "os/cryptoapi.h"
#include "setup/manifest.h"

namespace {

bool WriteWhole(const std::string& path, const void* data, size_t length) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, length, f) == length;
  return fclose(f) == 0 && ok;
}

// Size and SHA-256 of one file, read piece by piece.
bool HashFile(const std::string& path, MANIFESTFILE* file, std::string* why) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    *why = "cannot be opened";
    return false;
  }
  SHA256HASH hash;
  std::vector<uint8_t> block(1 << 20);
  size_t n;
  file->size = 0;
  while ((n = fread(block.data(), 1, block.size(), f)) > 0) {
    hash.Add(block.data(), n);
    file->size += n;
  }
  bool read = !ferror(f);
  fclose(f);
  if (!read) *why = "cannot be read";
  else if (!hash.Finish(file->sha256)) *why = hash.Status().Text();
  return read && hash.Status().Ok();
}

// Files the setup writes into its own folder (its logs) change after the manifest is made.
bool IsLeftOut(const std::string& name) {
  if (SameFileName(name, "setup.exe") || SameFileName(name, kManifestName)) return true;
  return name.size() > 4 && SameFileName(name.substr(name.size() - 4), ".log");
}

// The value of `key` on one line: an escaped line end or other control character in it becomes a
// blank, since the manifest is read line by line.
std::string ValueOf(const std::vector<SETUPCHECK::PAIR>& pairs, const char* key) {
  for (const SETUPCHECK::PAIR& pair : pairs) {
    if (!SameFileName(pair.name, key)) continue;
    std::string value = pair.value;
    for (char& c : value)
      if ((unsigned char)c < 0x20) c = ' ';
    return value;
  }
  return "";
}

}  // namespace

int MakeKeyFiles(const std::string& privatePath, const std::string& publicPath) {
  std::vector<uint8_t> privateBlob, publicBlob;
  CRYPTOSTATUS status = CRYPTO::MakeKeyPair(3072, &privateBlob, &publicBlob);
  if (!status.Ok()) {
    fprintf(stderr, "setupcheck: no key pair made: %s\n", status.Text().c_str());
    return 2;
  }
  struct stat existing;
  for (const std::string& path : {privatePath, publicPath})
    if (stat(path.c_str(), &existing) == 0) {
      fprintf(stderr, "setupcheck: %s exists; a key file is never overwritten\n", path.c_str());
      return 2;
    }
  if (!WriteWhole(privatePath, privateBlob.data(), privateBlob.size()) ||
      !WriteWhole(publicPath, publicBlob.data(), publicBlob.size())) {
    fprintf(stderr, "setupcheck: the key files cannot be written\n");
    return 2;
  }
  printf("private key (keep it secret, sign with it): %s\npublic key (build it into setup.exe): %s\n",
         privatePath.c_str(), publicPath.c_str());
  return 0;
}

int WriteManifest(const std::string& folder, const std::string& privatePath) {
  SETUPCHECK check(folder);
  check.Run();
  fputs(check.Report().c_str(), stdout);
  if (check.ExitCode() == 2) {
    fprintf(stderr, "setupcheck: %s not written: the folder has errors\n", kManifestName);
    return 2;
  }
  std::vector<uint8_t> privateBlob;
  if (!privatePath.empty() && (!ReadWholeFile(privatePath, &privateBlob) ||
                               !CRYPTO::IsPrivateKeyBlob(privateBlob.data(), privateBlob.size()))) {
    fprintf(stderr, "setupcheck: %s is not a private key file of setupcheck /MAKEKEY\n", privatePath.c_str());
    return 2;
  }

  MANIFEST manifest;
  std::vector<SETUPCHECK::PAIR> pairs;
  check.ReadTable("setup.cfg", &pairs);
  manifest.product = ValueOf(pairs, "AppName");
  manifest.version = ValueOf(pairs, "AppVersion");
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    fprintf(stderr, "setupcheck: %s cannot be listed\n", folder.c_str());
    return 2;
  }
  std::vector<std::string> names;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    struct stat info;
    if (name == "." || name == ".." || stat((folder + "/" + name).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      printf("%s: a sub-folder: its files are not in %s\n", name.c_str(), kManifestName);
      continue;
    }
    if (!IsLeftOut(name)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    MANIFESTFILE file;
    file.name = name;
    std::string why;
    if (!IsPlainFileName(name)) why = "not a plain file name";
    else HashFile(folder + "/" + name, &file, &why);
    if (!why.empty()) {
      fprintf(stderr, "setupcheck: %s: %s; %s not written\n", name.c_str(), why.c_str(), kManifestName);
      return 2;
    }
    manifest.files.push_back(file);
  }

  std::string text = manifest.Body();
  if (!privateBlob.empty()) {
    std::vector<uint8_t> signature;
    CRYPTOSTATUS status = CRYPTO::Sign(privateBlob, text.data(), text.size(), &signature);
    if (!status.Ok()) {
      fprintf(stderr, "setupcheck: not signed: %s\n", status.Text().c_str());
      return 2;
    }
    text += MANIFEST::SignatureLine(signature);
  }
  std::string path = folder + "/" + kManifestName;
  if (!WriteWhole(path, text.data(), text.size())) {
    fprintf(stderr, "setupcheck: %s cannot be written\n", path.c_str());
    return 2;
  }
  printf("%s: %d files of %s %s, %s\n", kManifestName, (int)manifest.files.size(), manifest.product.c_str(),
         manifest.version.c_str(), privateBlob.empty() ? "not signed" : "signed");
  return 0;
}
