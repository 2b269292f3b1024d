// Distribution folders with a manifest setup.sig: a file that does not match it, a swapped or
// added file, a missing or foreign signature under a program built with a key are refused
// before setup.cfg is read or a library of the folder is loaded, with exit 5 and nothing made.
// A sound folder installs, and /VERIFY checks the manifest instead of decoding.
#include <gtest/gtest.h>

#include "setup/exitcodes.h"
#include "tests/scenarios/scenario.h"

namespace {

const char kRefusedText[] = "This setup cannot start: its files do not match what the maker shipped.";

// setupcheck /MANIFEST on the scenario's folder, signed with `key` unless it is empty.
void Seal(const SCENARIO& s, const std::string& key = "") {
  std::string command = "\"" + PilotProgramPath("setupcheck.exe") + "\" /MANIFEST \"" + s.Dist + "\"";
  if (!key.empty()) command += " \"/KEY:" + key + "\"";
  WATCHEDRUN run = RunWatched(command, 60000);
  ASSERT_TRUE(run.Ended);
  ASSERT_EQ(run.Exit, 0u) << command;
  ASSERT_TRUE(FileExists(s.Dist + "\\setup.sig"));
}

std::string TestKey() { return PilotProgramPath("sigtest-private.key"); }

// The program built with the test key, as the folder's setup.exe.
void UseKeyBuiltProgram(const SCENARIO& s) {
  ASSERT_TRUE(CopyFileA(PilotProgramPath("setup_sigtest.exe").c_str(), (s.Dist + "\\setup.exe").c_str(), FALSE));
}

void ExpectNothingMade(const SCENARIO& s) {
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey()));
  EXPECT_FALSE(DirExists(s.InstallDir));
}

// The refusal came before the language library, the hook library and setup.cfg were read
// (in that order after the check).
void ExpectRefusedFirst(const SCENARIO& s, const std::string& problem) {
  std::string log = ReadFile(s.Dist + "\\setup.log");
  EXPECT_NE(log.find("SETUP::FolderSeal refused: " + problem), std::string::npos) << log;
  for (const char* later : {"SetApplication language library", "LoadLibraryByPath", "SETUP::Install"})
    EXPECT_EQ(log.find(later), std::string::npos) << later << ": " << log;
}

TEST(Sealed, FlippedDataByteIsFoundBeforeTheFirstPage) {
  SCENARIO s("ScSealFlip");
  Seal(s);
  WriteFile(s.Dist + "\\setup.fil", FlippedDataByte(ReadFile(s.Dist + "\\setup.fil")));
  PILOTRUN run = s.Run("waitbox \"OxLan Setup\" 30; expect 65535 " + BoxPattern(kRefusedText) + "; answer ok; exit 5 30");
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(run.ChildExit, (unsigned)SETUPEXIT_DAMAGED);
  ExpectRefusedFirst(s, "setup.fil: its SHA-256 hash differs");
  ExpectNothingMade(s);
  s.Forget();
}

// Changes after the manifest was written, each found by the shipped program (hashes only) in a
// silent run: a listed file gone or grown, an added file of a kind the setup reads. An added
// file the setup never reads is only logged (shown by /VERIFY, which installs nothing).
TEST(Sealed, ChangedFolderIsRefusedSilently) {
  struct Case {
    const char* tag;
    const char* file;
    const char* change;  // "delete", "append" or "add"
    DWORD exit;
    const char* logged;
  } cases[] = {
      {"ScSealGone", "LIZENZ.TXT", "delete", SETUPEXIT_DAMAGED, "SETUP::FolderSeal refused: LIZENZ.TXT: listed in the manifest but missing"},
      {"ScSealGrown", "custom.fil", "append", SETUPEXIT_DAMAGED, "SETUP::FolderSeal refused: custom.fil: "},
      {"ScSealIni", "commandline.ini", "add", SETUPEXIT_DAMAGED, "SETUP::FolderSeal refused: commandline.ini: not in the manifest"},
      {"ScSealReadme", "readme.txt", "add", SETUPEXIT_DONE, "SETUP::FolderSeal readme.txt is not in the manifest and is not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    Seal(s);
    std::string path = s.Dist + "\\" + c.file;
    if (std::string(c.change) == "delete") DeleteFileA(path.c_str());
    if (std::string(c.change) == "append") WriteFile(path, ReadFile(path) + "x");
    if (std::string(c.change) == "add") WriteFile(path, "/LANG:GER\r\n");
    WATCHEDRUN run = RunWatched(s.Command(c.exit == SETUPEXIT_DONE ? "/VERIFY /VERYSILENT" : "/VERYSILENT"));
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, c.exit);
    EXPECT_NE(ReadFile(s.Dist + "\\setup.log").find(c.logged), std::string::npos) << ReadFile(s.Dist + "\\setup.log");
    ExpectNothingMade(s);
    s.Forget();
  }
}

// Silent runs of the key-built program: only the folder signed with its key as it was signed
// installs. The planted library as setuphook.dll leaves a marker when its code runs: in the
// sound folder it is loaded after the check; swapped in or added after signing it never runs.
TEST(Sealed, KeyBuiltProgramTakesOnlyTheSignedFolder) {
  SCENARIO probe("ScSealKeys");
  probe.Forget();
  const std::string otherKey = probe.Dist + "_other.key", otherPublic = probe.Dist + "_other.pub";
  DeleteFileA(otherKey.c_str());
  DeleteFileA(otherPublic.c_str());
  WATCHEDRUN made = RunWatched("\"" + PilotProgramPath("setupcheck.exe") + "\" /MAKEKEY \"" + otherKey + "\" \"" +
                               otherPublic + "\"", 60000);
  ASSERT_EQ(made.Exit, 0u);
  enum HOOK { NO_HOOK, PLANTED_HOOK, SWAPPED_HOOK, ADDED_HOOK };
  struct Case {
    const char* tag;
    HOOK hook;
    const char* key;         // "test", "other" or "" (unsigned manifest); null: no manifest
    const char* afterwards;  // what is done to the folder after signing
    DWORD exit;
    const char* problem;     // the refusal's reason
  } cases[] = {
      {"ScSealSound", PLANTED_HOOK, "test", "", SETUPEXIT_DONE, nullptr},
      {"ScSealCfg", PLANTED_HOOK, "test", "cfg", SETUPEXIT_DAMAGED, "setup.cfg: "},
      {"ScSealHook", SWAPPED_HOOK, "test", "", SETUPEXIT_DAMAGED, "setuphook.dll: "},
      {"ScSealAdded", ADDED_HOOK, "test", "", SETUPEXIT_DAMAGED, "setuphook.dll: not in the manifest"},
      {"ScSealNone", PLANTED_HOOK, nullptr, "", SETUPEXIT_DAMAGED, "setup.sig is missing"},
      {"ScSealUnsigned", PLANTED_HOOK, "", "", SETUPEXIT_DAMAGED, "setup.sig is not signed"},
      {"ScSealOther", PLANTED_HOOK, "other", "", SETUPEXIT_DAMAGED, "setup.sig: the signature is not the maker's"},
      {"ScSealEdited", PLANTED_HOOK, "test", "product", SETUPEXIT_DAMAGED, "setup.sig: the signature is not the maker's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag, UnattendedKeys());
    UseKeyBuiltProgram(s);
    const std::string hook = s.Dist + "\\setuphook.dll", marker = hook + ".loaded";
    if (c.hook == PLANTED_HOOK) CopyFileA(PilotProgramPath("planted.dll").c_str(), hook.c_str(), FALSE);
    // Signed with another library of the same name, then the planted one put in its place.
    if (c.hook == SWAPPED_HOOK) CopyFileA(PilotProgramPath("plantedlanguage.dll").c_str(), hook.c_str(), FALSE);
    if (c.key) {
      Seal(s, std::string(c.key) == "test" ? TestKey() : std::string(c.key) == "other" ? otherKey : "");
    }
    if (c.hook == SWAPPED_HOOK || c.hook == ADDED_HOOK) {
      ASSERT_TRUE(CopyFileA(PilotProgramPath("planted.dll").c_str(), hook.c_str(), FALSE));
    }
    if (std::string(c.afterwards) == "cfg") WriteFile(s.Dist + "\\setup.cfg", ReadFile(s.Dist + "\\setup.cfg") + "AppName=Other\r\n");
    if (std::string(c.afterwards) == "product") {
      std::string sig = ReadFile(s.Dist + "\\setup.sig");
      WriteFile(s.Dist + "\\setup.sig", Replaced(sig, "product ", "product X"));
    }
    WATCHEDRUN run = RunWatched(s.Command("/VERYSILENT"));
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, c.exit);
    EXPECT_EQ(run.Visible, "");
    if (c.problem) {
      ExpectRefusedFirst(s, c.problem);
      EXPECT_FALSE(FileExists(marker)) << "the hook library's code ran";
      ExpectNothingMade(s);
    } else {
      EXPECT_TRUE(FileExists(marker)) << "the signed hook library was not loaded";
      EXPECT_NE(ReadFile(s.Dist + "\\setup.log").find("matches setup.sig, signature verified"), std::string::npos);
      EXPECT_TRUE(DirExists(s.InstallDir));
      // The installed key-built program removes the product from its folder, which has no
      // manifest (nor a setup.cfg), and from its copy in TEMP.
      std::string command;
      ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, s.UninstallKey(), "UninstallString", &command));
      WATCHEDRUN removal = RunWatched(command + " /VERYSILENT \"/LOGIT:" + s.Dist + "\\remove.log\"");
      EXPECT_EQ(removal.Exit, (DWORD)SETUPEXIT_DONE) << ReadFile(s.Dist + "\\remove.log");
      WaitForRemovalEnd("Notely");
      ExpectRemoved(s);
    }
    s.Forget();
  }
  DeleteFileA(otherKey.c_str());
  DeleteFileA(otherPublic.c_str());
}

// While the setup runs, the checked files cannot be written, replaced or deleted.
TEST(Sealed, CheckedFilesStayLockedThroughTheRun) {
  SCENARIO s("ScSealHeld");
  Seal(s);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = s.Command("");
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Once the check is logged and the program still runs, its files are held.
  bool shown = false;
  for (int i = 0; i < 300 && !shown; i++) {
    Sleep(100);
    shown = ReadFile(s.Dist + "\\setup.log").find("SETUP::FolderSeal " + s.Dist + " matches setup.sig") != std::string::npos &&
            WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
  }
  EXPECT_TRUE(shown);
  Sleep(1000);
  for (const char* name : {"setup.fil", "setup.cfg", "setupenglish.dll"}) {
    SCOPED_TRACE(name);
    std::string path = s.Dist + "\\" + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "opened for writing";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(MoveFileA(path.c_str(), (path + ".old").c_str()));
    // Reading stays open to all, as the copy step and the frame read them.
    h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  TerminateProcess(pi.hProcess, 2);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ExpectNothingMade(s);
  s.Forget();
}

// /VERIFY with a manifest checks it (and the signature where a key is built in) and decodes
// nothing; without one it decodes as before and logs the folder as unsigned.
TEST(Sealed, VerifyChecksTheManifest) {
  struct Case {
    const char* tag;
    bool manifest, keyBuilt, flip;
    DWORD exit;
    const char* logged;
    const char* appName;  // written into setup.cfg as it stands; null: the scenario's
  } cases[] = {
      {"ScSealVerifyGood", true, false, false, 0, "SETUP::VerifyFolder sound: every file matches setup.sig", nullptr},
      {"ScSealVerifySigned", true, true, false, 0, "SETUP::VerifyFolder sound: every file matches setup.sig, signature verified", nullptr},
      {"ScSealVerifyBad", true, false, true, 5, "SETUP::FolderSeal refused: setup.fil: its SHA-256 hash differs", nullptr},
      {"ScSealVerifyPlain", false, false, false, 0, "SETUP::VerifyFolder sound: every entry decoded", nullptr},
      // A product name with an escaped line end still gives a manifest of whole lines.
      {"ScSealVerifyName", true, false, false, 0, "SETUP::FolderSeal manifest of Two Lines version", "Two\\nLines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCENARIO s(c.tag);
    if (c.appName) {
      std::string config = ReadFile(s.Dist + "\\setup.cfg");
      WriteFile(s.Dist + "\\setup.cfg", "AppName=" + std::string(c.appName) + "\r\n" + config);
    }
    if (c.keyBuilt) UseKeyBuiltProgram(s);
    if (c.manifest) {
      Seal(s, c.keyBuilt ? TestKey() : "");
    }
    if (c.flip) WriteFile(s.Dist + "\\setup.fil", FlippedDataByte(ReadFile(s.Dist + "\\setup.fil")));
    WATCHEDRUN run = RunWatched(s.Command("/VERIFY /VERYSILENT"));
    ASSERT_TRUE(run.Ended);
    EXPECT_EQ(run.Exit, c.exit);
    EXPECT_EQ(run.Visible, "");
    std::string log = ReadFile(s.Dist + "\\setup.log");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(log.find("signature verified") != std::string::npos, c.keyBuilt) << log;
    // The archives are decoded only where no manifest vouches for them.
    EXPECT_EQ(log.find("SETUP::VerifyPayload") != std::string::npos, !c.manifest) << log;
    if (!c.manifest) {
      EXPECT_NE(log.find("FolderSeal " + s.Dist + ": unsigned"), std::string::npos) << log;
    }
    ExpectNothingMade(s);
    s.Forget();
  }
}

}  // namespace
