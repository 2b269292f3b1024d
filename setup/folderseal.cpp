#include "setup/folderseal.h"

#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/cryptoapi.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "setup/unattended.h"

namespace {

std::vector<uint8_t>& MakerKey() {
  static std::vector<uint8_t> key;
  return key;
}

// Unlisted files of these kinds would be read or loaded by the setup or the frame (libraries,
// configuration, payload, argument files, programs): beside a manifest they are refused.
bool IsReadBySetup(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot);
  for (const char* kind : {".dll", ".cfg", ".fil", ".ini", ".exe"})
    if (SameFileName(extension, kind)) return true;
  return false;
}

const size_t kReadPiece = 1 << 20;

}  // namespace

void FOLDERSEAL::SetMakerKey(const uint8_t* blob, size_t length) { MakerKey().assign(blob, blob + length); }

bool FOLDERSEAL::HasMakerKey() { return !MakerKey().empty(); }

void FOLDERSEAL::Release() {
  for (HANDLE h : held_) CloseHandle(h);
  held_.clear();
}

SEALSTATE FOLDERSEAL::Broken(const std::string& problem) {
  problem_ = problem;
  Release();
  return state_ = SEAL_BROKEN;
}

HANDLE FOLDERSEAL::Hold(const STRING& folder, const std::string& name, DWORD* error) {
  FILENAME path(folder, STRING(name.c_str()));
  // No write or delete sharing: while the handle is open, nobody can change, rename or
  // replace the file that was checked.
  HANDLE h = CreateFileA(path.Text(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (h == INVALID_HANDLE_VALUE) {
    Logit("SETUP::FolderSeal cannot open %s: %s\n", path.Safe(), OSYS::FormatError((int)*error).Safe());
    return h;
  }
  held_.push_back(h);
  return h;
}

bool FOLDERSEAL::CheckFile(const STRING& folder, const MANIFESTFILE& file) {
  DWORD error = 0;
  HANDLE h = Hold(folder, file.name, &error);
  if (h == INVALID_HANDLE_VALUE) {
    Broken(file.name + (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                            ? ": listed in the manifest but missing"
                            : ": cannot be read (" + std::string(OSYS::FormatError((int)error).Safe()) + ")"));
    return false;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) {
    Broken(file.name + ": its size cannot be read");
    return false;
  }
  if ((uint64_t)size.QuadPart != file.size) {
    Broken(file.name + ": " + std::to_string(size.QuadPart) + " bytes, the manifest says " + std::to_string(file.size));
    return false;
  }
  SHA256HASH hash;
  std::vector<uint8_t> buffer(kReadPiece);
  uint64_t left = file.size;
  while (left > 0) {
    DWORD want = left < kReadPiece ? (DWORD)left : (DWORD)kReadPiece, got = 0;
    if (!ReadFile(h, buffer.data(), want, &got, nullptr) || got == 0) {
      Broken(file.name + ": cannot be read to its end");
      return false;
    }
    if (!hash.Add(buffer.data(), got)) break;
    left -= got;
  }
  uint8_t digest[32];
  if (!hash.Finish(digest)) {
    Logit("SETUP::FolderSeal hashing %s: %s\n", file.name.c_str(), hash.Status().Text().c_str());
    Broken(file.name + ": cannot be hashed (" + hash.Status().Text() + ")");
    return false;
  }
  if (memcmp(digest, file.sha256, 32) != 0) {
    Broken(file.name + ": its SHA-256 hash differs from the manifest's");
    return false;
  }
  return true;
}

bool FOLDERSEAL::CheckUnlisted(const STRING& folder, const STRING& program) {
  WIN32_FIND_DATAA found;
  FILENAME pattern(folder, STRING("*"));
  HANDLE search = FindFirstFileA(pattern.Text(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    Broken("the folder cannot be listed");
    return false;
  }
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The manifest never lists setup.exe (a program started under another name is not either).
    if (manifest_.Find(name) || SameFileName(name, kManifestName) || SameFileName(name, "setup.exe") ||
        SameFileName(name, program.Safe()))
      continue;
    if (IsReadBySetup(name)) {
      Broken(name + ": not in the manifest");
      ok = false;
      break;
    }
    Logit("SETUP::FolderSeal %s is not in the manifest and is not read by the setup\n", name.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return ok;
}

SEALSTATE FOLDERSEAL::Check(const STRING& folder, const STRING& program, bool required) {
  Release();
  manifest_ = MANIFEST();
  problem_.clear();
  DWORD error = 0;
  HANDLE h = Hold(folder, kManifestName, &error);
  if (h == INVALID_HANDLE_VALUE) {
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
      return Broken(std::string(kManifestName) + ": cannot be read (" + OSYS::FormatError((int)error).Safe() + ")");
    if (required) return Broken(std::string(kManifestName) + " is missing: this setup accepts only a folder signed by its maker");
    Logit("SETUP::FolderSeal %s: unsigned\n", folder.Safe());
    return state_ = SEAL_UNSIGNED;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size) || size.QuadPart > (LONGLONG)kManifestMaxLength)
    return Broken(std::string(kManifestName) + ": larger than any manifest");
  std::vector<uint8_t> text((size_t)size.QuadPart);
  DWORD got = 0;
  if (!text.empty() && (!ReadFile(h, text.data(), (DWORD)text.size(), &got, nullptr) || got != text.size()))
    return Broken(std::string(kManifestName) + ": cannot be read");
  std::string why;
  if (!manifest_.Parse(text.data(), text.size(), &why)) return Broken(std::string(kManifestName) + ": " + why);
  Logit("SETUP::FolderSeal manifest of %s version %s, %d files, %s\n", manifest_.product.c_str(),
        manifest_.version.c_str(), (int)manifest_.files.size(), manifest_.signature.empty() ? "unsigned" : "signed");

  // The signature first: a manifest the maker did not sign vouches for none of its hashes.
  bool keyed = HasMakerKey();
  if (keyed) {
    if (manifest_.signature.empty()) return Broken(std::string(kManifestName) + " is not signed");
    CRYPTOSTATUS status = CRYPTO::Verify(MakerKey(), text.data(), manifest_.signedLength, manifest_.signature);
    Logit("SETUP::FolderSeal signature: %s\n", status.Text().c_str());
    if (!status.Ok()) return Broken(std::string(kManifestName) + ": the signature is not the maker's");
  } else if (!manifest_.signature.empty()) {
    Logit("SETUP::FolderSeal no key is built in: the signature is not checked, the hashes are\n");
  }
  for (const MANIFESTFILE& file : manifest_.files)
    if (!CheckFile(folder, file)) return state_;
  if (!CheckUnlisted(folder, program)) return state_;
  Logit("SETUP::FolderSeal %s matches %s%s\n", folder.Safe(), kManifestName, keyed ? ", signature verified" : "");
  return state_ = keyed ? SEAL_SIGNED : SEAL_INTACT;
}

bool FOLDERSEAL::CheckProgramFolder() {
  STRING folder = gProgramDir;
  bool removal = TestArgValue("REMOVE", 0);
  bool required = HasMakerKey() && !(removal && !FILENAME(folder, STRING("setup.cfg")).Exists());
  if (Check(folder, FILENAME("<self>").GetName(), required) != SEAL_BROKEN) return true;
  Logit("SETUP::FolderSeal refused: %s\n", problem_.c_str());
  if (UNATTENDED::SilentLevel() == 0) {
    // Before the language library is checked and loaded there are no resource texts.
    std::string text = "This setup cannot start: its files do not match what the maker shipped.\r\n\r\n" +
                       problem_ + "\r\n\r\nObtain the setup again from its maker.";
    MessageBoxA(nullptr, text.c_str(), "OxLan Setup", MB_OK | MB_ICONERROR);
  }
  return false;
}
