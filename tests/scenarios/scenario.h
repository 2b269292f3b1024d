// Helpers of the scenario tests, which run setup.exe on distribution folders of the demo product
// as a user would and look at the result from outside: the folders and the registry through the
// plain Win32 calls, the shortcuts through the shell's link object, the page texts from the
// language libraries.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testregistry.h"
#include "tests/tools/pilot/pilot_client.h"

// One line of setup.cfg: replaces the key's line of the scenario's configuration, or removes it
// when `Value` is null.
struct CONFIGLINE {
  const char* Key;
  const char* Value;
};

// Every skip key set, a group and a desktop icon, no final box: only the finish page is shown.
std::vector<CONFIGLINE> UnattendedKeys();

// Every scenario installs the demo product under its own `tag`: IniKey, install folder, program
// group, shortcut and file type carry it, so that scenarios may run side by side.
struct SCENARIO {
  std::string Tag;
  std::string Dist;        // the distribution folder
  std::string Program;     // setup.exe's name in it (a variant name carries its own Windows version)
  std::string InstallDir;  // the default install directory: program files + the tag
  std::string GroupDir;    // the program group of the current user
  std::string Extension;   // the product's file type, "." + tag in lower case
  std::string Language = "ENGL";
  mutable bool FolderShown = false;  // the last run opened the program group in the shell

  // Removes what an earlier run left (record, folders, shortcuts, file type) and lays out a fresh
  // distribution folder with `changes` applied to the scenario's configuration (`withConfig`
  // false: no setup.cfg at all).
  explicit SCENARIO(const std::string& tag, const std::vector<CONFIGLINE>& changes = {},
                    bool withConfig = true);
  // Rewrites setup.cfg of the distribution folder.
  void Configure(const std::vector<CONFIGLINE>& changes);
  // setup.exe under another name, for which Wine reports `version` ("winxp", "win10", ...).
  void UseWindowsVersion(const char* version);
  void Forget() const;

  // Runs the setup with the pilot script; the log goes to the distribution folder's setup.log.
  // A completed setup opens the program group in a shell window, which is closed again.
  PILOTRUN Run(const std::string& script, const std::string& args = "") const;
  // The command line of such a run.
  std::string Command(const std::string& args) const;
  std::string UninstallKey() const;
  // Text of the language library of this scenario's language.
  std::string Text(int id) const;

  // Pilot script pieces, one per wizard page, each waiting for its page by its heading first.
  std::string Welcome(int typeControl = 0) const;  // 0 keeps the preset type
  std::string License() const;
  std::string Directory(const std::string& folder = "") const;
  std::string Copy() const;
  std::string Group(bool desktop = true) const;
  std::string Advertise() const;
  std::string Finish() const;
  std::string FinalBox() const;  // the information box after a completed wizard
  // Cancels the page with heading `headingId` and confirms the question.
  std::string Cancel(int headingId) const;
  std::string Heading(int id) const;
  // The caption of the wizard and its boxes once setup.cfg is read: the product's.
  std::string ProductCaption() const;
};

// A pilot pattern that matches a text beginning like `text` (to its first line end, "$" or
// wildcard, at most `limit` characters), in double quotes.
std::string Prefix(const std::string& text, size_t limit = 40);
// A pattern for the first line of a message box's `text`: the box may break lines at any blank.
std::string BoxPattern(const std::string& text);
// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

bool RegText(HKEY root, const std::string& key, const char* value, std::string* out);
// Number of values and subkeys of an existing key; -1 when it is missing.
int RegEntries(HKEY root, const std::string& key);
void RegDeleteTree(HKEY root, const std::string& key);

// Closes the visible window of another process whose title contains `name`, waiting up to
// `waitMs` for it to appear; false when none came.
bool CloseFolderWindow(const std::string& name, DWORD waitMs);
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
// A shell folder (CSIDL_...) without trailing backslash.
std::string ShellFolder(int csidl);
// Target and arguments of a .LNK file; false when it cannot be loaded.
bool ReadShortcut(const std::string& path, std::string* target, std::string* arguments);

// The run started, its script ran through and setup.exe ended with `exitCode` (0: completed).
void ExpectCompleted(const PILOTRUN& run, const std::string& what, DWORD exitCode = 0);

// A run without a pilot, for unattended runs: whether it ended in time, its exit code, and the
// first window of it or of a program it started that became visible.
struct WATCHEDRUN {
  bool Started = false;
  bool Ended = false;
  DWORD Exit = 0;
  std::string Visible;  // "class 'title'" of that window; empty when none was seen
};
// Starts `commandLine` (the raw text, as CreateProcess takes it) in `startDir` (null: the test's
// own) and watches it until it ends or `timeoutMs` passed (then it is ended).
WATCHEDRUN RunWatched(const std::string& commandLine, DWORD timeoutMs = 120000,
                      const char* startDir = nullptr);

// The demo product installed in `dir` as version `version`: its files (the deleted
// DeleteAfterExtract file gone), the uninstall record, the file type and, with `group`, the
// program group's shortcuts and, with `desktop`, the desktop shortcut.
void ExpectInstalled(const SCENARIO& s, const std::string& dir, const char* version, bool group,
                     bool desktop);
// What every removal takes away: record, file type, shortcuts, the recorded files.
void ExpectRemoved(const SCENARIO& s);
// The removal ends in the copy of the program in TEMP, which deletes the first instance's files
// after that has ended; it holds the product's mutex until then.
void WaitForRemovalEnd(const std::string& appName);
// What a removal left of the install folder: exactly the files `kept` (names relative to it) and
// their folders, or, with none kept, not even the folder; and nothing of it waits for a restart.
void ExpectLeftOnly(const SCENARIO& s, const std::vector<std::string>& kept);
// The values of PendingFileRenameOperations in lower case, each followed by "|".
std::string PendingDeletions();

// The demo's setup.fil with one byte flipped in the middle of its largest entry's data: the
// headers all agree, only a full decode or a hash finds it.
std::string FlippedDataByte(std::string zip);
