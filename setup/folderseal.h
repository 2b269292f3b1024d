// FOLDERSEAL: the distribution folder checked against its manifest setup.sig before setup.exe
// reads setup.cfg or loads a library of it; the checked files stay open, for reading only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "setup/manifest.h"

enum SEALSTATE {
  SEAL_UNSIGNED,  // no manifest, and none required: the folder is read as it is
  SEAL_INTACT,    // every listed file matches; no key to check a signature with
  SEAL_SIGNED,    // every listed file matches and the maker's key verified the signature
  SEAL_BROKEN,    // a mismatch, a missing or unreadable manifest where one is required
};

class FOLDERSEAL {
 public:
  FOLDERSEAL() = default;
  ~FOLDERSEAL() { Release(); }
  FOLDERSEAL(const FOLDERSEAL&) = delete;
  FOLDERSEAL& operator=(const FOLDERSEAL&) = delete;

  // The maker's public key blob built into this program; before OXLANAPP::Start. A program with
  // a key refuses a folder without a valid signature.
  static void SetMakerKey(const uint8_t* blob, size_t length);
  static bool HasMakerKey();

  // Checks `folder` against its manifest. `program` is the running program's file name (never
  // listed); `required`: a folder without a manifest is refused too. Listed files stay open,
  // shared for reading only, until Release, so that none can be written, renamed or deleted.
  SEALSTATE Check(const STRING& folder, const STRING& program, bool required);
  // What broke the seal, in a line ("setup.fil: the SHA-256 hash differs").
  const std::string& Problem() const { return problem_; }
  const MANIFEST& Manifest() const { return manifest_; }
  SEALSTATE State() const { return state_; }
  void Release();

  // The check of this run's program folder at the start of setup.exe: a removal started from an
  // installed product (a folder without setup.cfg) has no manifest and needs none. A broken seal
  // is logged and, unless silent, shown in one box with a built-in English text (no language
  // library may be loaded yet); false then.
  bool CheckProgramFolder();

 private:
  SEALSTATE Broken(const std::string& problem);
  // Opens `name` of the folder for reading, shared for reading only, and keeps the handle.
  HANDLE Hold(const STRING& folder, const std::string& name, DWORD* error);
  bool CheckFile(const STRING& folder, const MANIFESTFILE& file);
  bool CheckUnlisted(const STRING& folder, const STRING& program);

  std::vector<HANDLE> held_;
  MANIFEST manifest_;
  std::string problem_;
  SEALSTATE state_ = SEAL_UNSIGNED;
};
