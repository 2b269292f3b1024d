// KIVHOOK: the install and removal hook that KIV5 and KIV6 share (two added pages, "admin.ini",
// the take-over question, older records, the data folder at removal), driven by a KIVPRODUCT.
#pragma once

#include <windows.h>

#include "core/strings.h"
#include "hooks/steptable.h"

class SETUPDIALOGBOX;
class REGISTRY;
class DATADIALOG;

// Where a data-folder type puts the data.
enum KIVFOLDERKIND {
  KIVFOLDER_OWNNAME,  // folder + "\" + the language's own-name ("KIV6 Files")
  KIVFOLDER_SUBNAME,  // install folder + "\" + the language's sub-name ("Userfiles")
  KIVFOLDER_FIXED,    // folder as written
  KIVFOLDER_CUSTOM,   // the folder entered on the page
};

struct KIVDATATYPE {
  KIVFOLDERKIND kind;
  const char* folder;  // the fixed folder or the base of the own-name
  bool allUsers;       // offered only with an all-users program group
  bool recorded;       // written to the uninstall record as "%KIVFILES%"
};

// An older version's uninstall record removed when it points to the same folder.
struct KIVRECORD {
  const char* key;
  bool removesGroup;  // its program group goes too
};

// What sets one generation apart; the rest of KIVHOOK serves both.
struct KIVPRODUCT {
  const char* key;  // subkey of "Software\OxLan" and of the uninstall records: "KIV6"
  const char* source;
  int finishLine, advLine;  // assertion lines of the page insertion
  int hintId;               // install-directory hint
  const char* subName[2];   // [0] any language, [1] German
  const char* ownName[2];
  KIVDATATYPE types[5];     // data-folder types 1 to 5 (radios 401 to 405)
  int labelIds[5];          // label texts of the radios; 0 keeps the template's
  KIVRECORD records[3];     // in order of precedence for the program group
  int recordCount;
  bool configKeys;          // InstallKiv... keys preset and skip the pages
  bool looksAtKfg;          // options\standard.kfg counts as KIV data
  bool sharedInstallLine;   // "SharedInstall=yes" for an all-users data folder
};

class KIVHOOK {
 public:
  explicit KIVHOOK(const KIVPRODUCT& product, STEPCALLBACK usagePage, STEPCALLBACK folderPage);
  virtual ~KIVHOOK() = default;
  KIVHOOK(const KIVHOOK&) = delete;
  KIVHOOK& operator=(const KIVHOOK&) = delete;

  // The main-hook entry: logs the call, reacts to the reasons it knows, returns 1.
  int Call(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5, INT_PTR p6);
  // The initial state, as before any call.
  void Reset();

  int UsagePage(SETUPDIALOGBOX* frame, DATADIALOG* page);
  int DataFolderPage(SETUPDIALOGBOX* frame, DATADIALOG* page);

  // Both added pages run only for a new installation into a folder without KIV data.
  bool FreshInstall() const;
  // "admin.ini" as the data-folder page writes it.
  STRING AdminIni(const STRING& dataFolder, int type) const;
  // The data folder of a type (1..5, other values count as 1), placeholders kept.
  STRING DataFolder(int type, const STRING& customFolder) const;
  // The subsystem codes of the usage type and the list's index.
  void SetSubsystems(int misc);

  int Language = 7;
  STRING HomePath, WorkPath, OldVersion;
  int DataFound = 0;
  STRING UsageType, Subsystems1, Subsystems2, OldStartmenu;

 protected:
  // Reason 1: the previous version's folders.
  virtual void FindPrevious() = 0;
  // The text of control `id` of a page window (empty when there is none).
STRING PageText(HWND page, int id);
// The take-over question for the data folder and the take-over itself; the answer.
  virtual int TakeOver(HWND frame, const STRING& dataFolder) = 0;
  // True when `folder` exists, differs from the install folder and holds all `subfolders`.
  static bool IsOtherKivFolder(const STRING& folder, const char* const* subfolders, int count);

  const KIVPRODUCT& Product;

 private:
  void InsertPages(STEP* steps);
  void DirectoryHint(HWND page);
  void CheckExistingData(HWND page);
  void OlderRecords(bool remove);
  void RemoveDataFolder(HWND owner, INT_PTR removeAll);
  void StartProduct();
  void SetForceWorkdir(DWORD value);
  const char* Name(const char* const names[2]) const { return names[Language == 7 ? 1 : 0]; }

  STEPCALLBACK UsageCallback, FolderCallback;
};

namespace SETUP {
// The text of control `id` of a page window (empty when there is none).
STRING PageText(HWND page, int id);
// The take-over question about the previous version's `folder`: 1 for Yes, else 0.
int AskTakeOver(HWND owner, const STRING& folder);
// The hook objects behind NewSetupHookKIV6 and NewSetupHookKIV5 (process-wide, one each).
KIVHOOK& Kiv6Hook();
KIVHOOK& Kiv5Hook();
}  // namespace SETUP
