// COPYJOURNAL: what one copy step changes on the disk, written ahead to a journal in a run folder
// with copies of the files it overwrites, so that an interrupted step can be undone, even after a crash.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/strings.h"
#include "os/osysfile.h"

// One change of the run, in the order it was made.
struct JOURNALENTRY {
  enum KIND { DIRECTORY, NEWFILE, KEPTFILE } Kind;
  STRING Path;  // what the run created or overwrote
  STRING Kept;  // KEPTFILE: the copy's name in the run folder
};

// A journal as read back: the run's product and install folder, whether it stopped the service
// program, and its changes.
struct JOURNALRUN {
  STRING Product;
  STRING InstallDir;
  bool ServiceStopped = false;
  std::vector<JOURNALENTRY> Entries;
};

class COPYJOURNAL {
 public:
  COPYJOURNAL() = default;
  // Neither committed nor rolled back (the process ends): the journal stays for the next start.
  ~COPYJOURNAL();
  COPYJOURNAL(const COPYJOURNAL&) = delete;
  COPYJOURNAL& operator=(const COPYJOURNAL&) = delete;

  // The folder below which every product has its run folder (the machine's application data).
  static STRING BaseFolder();
  // The run folder of `product`. Begin uses it only while it is trusted, else one of a new name
  // beside it (and the same for the folder of the run folders).
  static STRING RunFolder(const STRING& product);
  // The run folder's name made of the product's key: never empty, "." or "..", a device name
  // or anything with a separator, wildcard or control character.
  static STRING FolderName(const STRING& product);
  // Why a journal read back for `product` must not be obeyed; null when it may: every path
  // inside its install folder (folder entries also that folder or one above it), kept names
  // plain numbers, the install folder a plain absolute one.
  static STRING Refusal(const JOURNALRUN& run, const STRING& product);
  // The journal's text read back; false for a text that is not a journal. Plain parsing.
  static bool Parse(const STRING& text, JOURNALRUN* run);

  // Starts the journal of a copy into `installDir`; false (logged) when the run folder cannot be
  // written, in which case nothing may be changed.
  bool Begin(const STRING& product, const STRING& installDir);
  bool Active() const { return active_; }
  // Before `path` is written (a folder when it ends with a separator): records the folders and
  // the file this run creates, or keeps a copy of the file that it will overwrite. False when
  // the old file could not be kept aside: it must not be overwritten then.
  bool Prepare(const STRING& path);
  // Ahead of a group of writes: records in one flushed write the folders and the new files of
  // these targets, so that their Prepare costs no disk access. Files that exist are left to
  // Prepare (their copy is kept only when they are really written). False when nothing could
  // be recorded; Prepare then records each target itself.
  bool Expect(const std::vector<STRING>& paths);
  void ServiceStopped();
  // The step completed: the kept copies and the run folder go.
  void Commit();
  // Undoes the run: kept files put back, created files and folders removed, newest first. True
  // when everything was undone now; what could not be is left to the next restart.
  bool Rollback();

  // At the start of a setup: undoes a run of `product` that never ended (a crash) and logs the
  // unfinished runs of other products. A run whose setup is still running, one in a folder that
  // is not trusted and one whose journal Refusal refuses are left alone. True when there was
  // one; `serviceStopped` and `installDir` tell what it had stopped.
  static bool Recover(const STRING& product, bool* serviceStopped, STRING* installDir);

 private:
  bool Append(const STRING& line);
  bool Write(const STRING& text);
  // Writes the lines of `added` and flushes them; only then are they part of the run.
  bool Record(const std::vector<JOURNALENTRY>& added);
  // Adds to `added` what writing `path` (a folder when it ends in a separator) creates: its
  // missing folders and a new file. True when something is already there to be kept aside.
  bool Plan(const STRING& path, const FILENAME& target, std::vector<JOURNALENTRY>* added);
  // Adds to `added` the folders from `folder` upwards that neither exist nor are recorded,
  // outermost first; true when `folder` itself is one of the run's (so holds nothing older).
  bool MissingFolders(const FILENAME& folder, std::vector<JOURNALENTRY>* added);
  static bool Undo(const STRING& runFolder, const JOURNALRUN& run);
  static void RemoveRunFolder(const STRING& runFolder, bool afterRestart);
  // Removes `base` when it is the folder of the run folders (or its stand-in) and empty.
  static void RemoveEmptyBase(const STRING& base);
  void Unlock();

  bool active_ = false;
  STRING runFolder_;
  STRING journalPath_;
  JOURNALRUN run_;
  int keptCount_ = 0;
  // The journal file, open from Begin to the end of the run.
  void* file_ = nullptr;
  // Paths recorded (lower case): their first state is known.
  std::unordered_set<std::string> recorded_;
  // Folders looked at (lower case): true when the run creates it, false when it existed.
  std::unordered_map<std::string, bool> folders_;
  // Held open, unshared, while the run is alive: a second start finds its journal in use.
  void* lock_ = nullptr;
};
