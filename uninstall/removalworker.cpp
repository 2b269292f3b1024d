#include "uninstall/removalworker.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "archive/unzipper.h"
#include "firewall/firewall.h"
#include "frame/oxlan.h"
#include "hooks/setuphook.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/filesinuse.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/setupdialog.h"
#include "setup/runoutcome.h"
#include "setup/namerules.h"
#include "setup/systemfolders.h"
#include "setup/uninstallrecord.h"
#include "toolkit/msgbox.h"
#include "uninstall/leftovers.h"
#include "uninstall/uninstalldriver.h"

namespace {


// The record's lists, read once before anything is removed.
struct RECORDLISTS {
  // The payload's files, then the CopyToDest files (a record of its own since they were added).
  STRING Files, Startmenu, StartmenuFiles, DesktopFiles, Protect, RootClasses, Firewall;
  // Extensions that named another class before the installation, with that class.
  STRING EarlierClasses;
  // "1" when the installation created the install folder.
  STRING PathCreated;
};

STRING ReadValue(REGISTRY& key, const char* name) {
  STRING value("");
  key.ReadText(name, value);
  return value;
}

RECORDLISTS ReadRecordLists() {
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, gUninstallKey.Text(), REGMODE_READ);
  RECORDLISTS lists;
  lists.Files = ReadValue(record, "UninstallFiles");
  STRING copied = ReadValue(record, UNINSTALL_COPIEDFILES);
  if (copied.HasText()) lists.Files = lists.Files || "|" || copied;
  lists.Startmenu = ReadValue(record, "UninstallStartmenu");
  lists.StartmenuFiles = ReadValue(record, "UninstallStartmenuFiles");
  lists.DesktopFiles = ReadValue(record, "UninstallDesktopFiles");
  lists.Protect = ReadValue(record, "UninstallProtect");
  lists.RootClasses = ReadValue(record, "UninstallRootClasses");
  lists.Firewall = ReadValue(record, "UninstallFirewall");
  lists.EarlierClasses = ReadValue(record, UNINSTALL_EARLIERCLASSES);
  lists.PathCreated = ReadValue(record, UNINSTALL_PATHCREATED);
  record.Close();
  return lists;
}

// Each entry of a "|" list in turn; empty entries are left out.
template <typename F>
void ForEachEntry(const STRING& list, F action) {
  STRINGARRAY entries(list, "|");
  for (int i = 0; i < entries.Count(); i++) {
    const STRING& entry = *entries.GetItem(i);
    if (entry.HasText()) action(entry);
  }
}

// A file that cannot go now waits for the first instance's end or for the next restart.
void RemoveFile(const STRING& path) { Leftovers().RemoveFile(path); }

void StopService() {
  for (const char* argument : {"/STOP", "/UNINSTALL"})
    SETUP::RunServiceProgram(gUninstallPath, argument, nullptr);
}

// The path of a recorded entry inside `folder`, or null (logged) when it would leave it.
STRING InsidePath(const STRING& folder, const STRING& entry, const char* what) {
  STRING path = NAMERULES::JoinInside(folder, entry);
  if (path.IsNull())
    Logit("SETUP::RemovalThread refused %s %s: not a name inside %s\n", what, entry.Safe(),
          folder.Safe());
  return path;
}

void RemoveInstalledFiles(const RECORDLISTS& lists) {
  ForEachEntry(lists.Files, [&](const STRING& entry) {
    STRING path = InsidePath(gUninstallPath, entry, "file");
    if (path.IsNull()) return;
    if (REMOVAL::IsProtectedEntry(entry, lists.Protect)) {
      Logit("SETUP::RemovalThread keeps protected %s\n", entry.Safe());
      return;
    }
    RemoveFile(path);
  });
}

// Shortcut names are names inside their folder, as files are inside the install folder, and
// joined as the group step wrote them.
void RemoveShortcuts(const STRING& folder, const STRING& names, bool withUrl) {
  ForEachEntry(names, [&](const STRING& entry) {
    if (InsidePath(folder, entry, "shortcut").IsNull()) return;
    RemoveFile(NAMERULES::JoinInside(folder, entry || ".LNK"));
    if (withUrl) RemoveFile(NAMERULES::JoinInside(folder, entry || ".URL"));
  });
}

void RemoveDesktopShortcuts(const RECORDLISTS& lists) {
  if (lists.DesktopFiles.IsEmpty()) return;
  STRING desktop = OSYS::GetSystemPath(8);
  if (desktop.IsNull()) return;
  RemoveShortcuts(desktop, lists.DesktopFiles, false);
}

// The data folder is deleted only where the product itself puts it.
void RemoveDataFolder(const STRING& vendor, const SYSTEMFOLDERS& folders) {
  REGISTRY settings(HKEY_CURRENT_USER, "Software\\Oxlan", gUninstallKey.Text(), REGMODE_READ);
  STRING dataDir;
  if (!settings.ReadText("ApplicationDataDir", dataDir) || dataDir.IsEmpty()) return;
  settings.Close();
  FILENAME data;
  data = dataDir;
  if (!data.Exists()) return;
  for (int type : {5, 13}) {
    STRING base = OSYS::GetSystemPath(type);
    if (base.IsNull()) continue;
    FILENAME expected;
    expected = base || vendor || "\\" || gUninstallKey;
    if (!(SYSTEMFOLDERS::Comparable(data) == SYSTEMFOLDERS::Comparable(expected))) continue;
    if (folders.IsProductFolder(data)) {
      OSYS::DeleteTree(data, "*.*", true);
      Leftovers().Sweep(data);
    }
    return;
  }
  Logit("SETUP::RemovalThread keeps the data folder %s\n", data.Safe());
}

// The sub-folders of the recorded files that the removal emptied, deepest first; folders that
// still hold something stay. The install folder itself is the caller's.
void RemoveEmptiedFolders(const RECORDLISTS& lists) {
  std::vector<STRING> folders;
  ForEachEntry(lists.Files, [&](const STRING& entry) {
    STRING path = NAMERULES::JoinInside(gUninstallPath, entry);
    if (path.IsNull()) return;
    FILENAME folder;
    folder = path;
    for (folder = folder.GetPath(); NAMERULES::IsBelow(folder, gUninstallPath); folder = folder.GetPath())
      folders.push_back(folder);
  });
  std::sort(folders.begin(), folders.end(),
            [](const STRING& a, const STRING& b) { return a.Length() > b.Length(); });
  for (const STRING& path : folders) Leftovers().RemoveFolder(path);
}

// The installation created the folder and it is no place of the system's: it may go.
bool FolderIsTheProducts(const RECORDLISTS& lists, const SYSTEMFOLDERS& folders) {
  if (lists.PathCreated != "1") {
    Logit("SETUP::RemovalThread keeps %s: the installation did not create it\n", gUninstallPath.Safe());
    return false;
  }
  if (!folders.IsProductFolder(gUninstallPath)) {
    Logit("SETUP::RemovalThread keeps %s: a folder of the system\n", gUninstallPath.Safe());
    return false;
  }
  return true;
}

// Keeping the user's data: the recorded files are gone, their emptied folders follow, and the
// install folder too when the installation created it and nothing is left in it.
void RemoveEmptiedInstallFolder(const RECORDLISTS& lists, const SYSTEMFOLDERS& folders) {
  RemoveEmptiedFolders(lists);
  if (FolderIsTheProducts(lists, folders)) Leftovers().RemoveFolder(gUninstallPath);
}

// The whole install folder goes only when the installation created it and it is no place of
// the system's; otherwise the recorded files are gone already and their emptied folders follow.
void RemoveInstallFolder(const RECORDLISTS& lists, const SYSTEMFOLDERS& folders) {
  if (!FolderIsTheProducts(lists, folders)) {
    RemoveEmptiedFolders(lists);
  } else {
    OSYS::DeleteTree(gUninstallPath, "*.*", true);
    // What is still in use waits for the first instance's end or for the next restart.
    Leftovers().Sweep(gUninstallPath);
  }
}

void RemoveEverything(const RECORDLISTS& lists, const SYSTEMFOLDERS& folders) {
  RemoveInstallFolder(lists, folders);
  STRING vendor = REMOVAL::VendorFolder(gUninstallKey);
  RemoveDataFolder(vendor, folders);
  STRING settingsKey = vendor || "\\" || gUninstallKey;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    REGISTRY software(root, "Software", nullptr, REGMODE_WRITE);
    software.DeleteKey(settingsKey.Text(), false);
  }
}

// The record lists extension and class in pairs, as the installation registered them. A pair
// whose names are not a file type's is left alone. An extension goes only while it still names
// the product's class, so one that another program took over since stays; one that named
// another class before the installation gets that class back and stays. The class goes.
void RemoveFileTypes(const RECORDLISTS& lists) {
  if (lists.RootClasses.IsEmpty()) return;
  std::vector<STRING> names;
  ForEachEntry(lists.RootClasses, [&](const STRING& entry) { names.push_back(entry); });
  REGISTRY classes(HKEY_CLASSES_ROOT, "", nullptr, REGMODE_WRITE);
  for (size_t i = 0; i < names.size(); i += 2) {
    if (i + 1 >= names.size()) {
      Logit("SETUP::RemovalThread refused file type %s: no class\n", names[i].Safe());
      break;
    }
    const STRING& extension = names[i];
    const STRING& className = names[i + 1];
    if (!NAMERULES::IsExtension(extension) || !NAMERULES::IsClassName(className)) {
      Logit("SETUP::RemovalThread refused file type %s|%s: not a file type's names\n",
            extension.Safe(), className.Safe());
      continue;
    }
    STRING current;
    {
      REGISTRY key(HKEY_CLASSES_ROOT, extension.Text(), nullptr, REGMODE_READ);
      if (key.IsOpen()) key.ReadText(nullptr, current);
    }
    STRING earlier = PairedValue(lists.EarlierClasses, extension);
    // Given back only as a class name: one key name, no control character.
    if (earlier.HasText() && (!NAMERULES::IsInsideName(earlier) || earlier.Pos("\\") >= 0 ||
                              earlier.Pos("/") >= 0)) {
      Logit("SETUP::RemovalThread refused to give %s back to '%s'\n", extension.Safe(), earlier.Safe());
      earlier = STRING();
    }
    if (!(current == className)) {
      Logit("SETUP::RemovalThread keeps %s: it names %s now\n", extension.Safe(), current.Safe());
    } else if (earlier.HasText()) {
      REGISTRY key(HKEY_CLASSES_ROOT, extension.Text(), nullptr, REGMODE_WRITE);
      bool given = key.Write(nullptr, earlier.Text());
      Logit("SETUP::RemovalThread gives %s back to %s: %s\n", extension.Safe(), earlier.Safe(),
            given ? "done" : "failed");
    } else {
      classes.DeleteKey(extension.Text(), true);
    }
    classes.DeleteKey(className.Text(), true);
  }
}

void RemoveFirewallExceptions(const RECORDLISTS& lists) {
  if (lists.Firewall.IsEmpty()) return;
  FIREWALL firewall;
  if (!firewall.boolUpAndRunning) return;
  ForEachEntry(lists.Firewall, [&](const STRING& entry) {
    STRING program = InsidePath(gUninstallPath, entry, "firewall program");
    if (program.HasText()) firewall.RemoveApplication(program.Text());
  });
}

void RemoveRecord() {
  REGISTRY list(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, nullptr, REGMODE_WRITE);
  list.DeleteKey(gUninstallKey.Text(), false);
}

// The closing texts name the product ("$PROGRAM").
void SetText(HWND window, int id, STRING text) {
  text.Replace("$PROGRAM", gUninstallAppName.Safe());
  SendDlgItemMessageA(window, id, WM_SETTEXT, 0, (LPARAM)text.Safe());
}

void ShowDone(const REMOVALJOB& job, bool everything) {
  for (int i = 0; i <= 20; i++) {
    SendMessageA(job.Progress, PBM_SETPOS, (WPARAM)(5 * i), 0);
    OSYS::Sleep(50);
  }
  SetText(job.Frame, IDC_FRAME_HEADING, OSYS::GetStringFromResource(IDS_REMOVED_HEADING));
  SetText(job.Frame, IDC_FRAME_SUBHEADING, STRING(""));
  if (everything) {
    SetText(job.Page, IDC_REMOVING_DONEALL, OSYS::GetStringFromResource(IDS_REMOVED_ALL));
    ShowWindow(GetDlgItem(job.Page, IDC_REMOVING_DONEALL), SW_SHOW);
    ShowWindow(GetDlgItem(job.Page, IDC_REMOVING_DONE), SW_HIDE);
  }
  // Enabled before the focus moves: a disabled button cannot take it.
  EnableWindow(GetDlgItem(job.Frame, IDC_FRAME_BACK), TRUE);
  EnableWindow(GetDlgItem(job.Frame, IDCANCEL), TRUE);
  SendMessageA(job.Frame, WMU_FOCUSCONTROL, IDCANCEL, 0);
}

}  // namespace

unsigned __stdcall REMOVAL::Thread(void* argument) {
  const REMOVALJOB& job = *static_cast<REMOVALJOB*>(argument);
  bool everything = gRemoveAll.ToInt() != 0;
  Logit("SETUP::RemovalThread %s everything= %d\n", gUninstallKey.Safe(), everything);
  RUNOUTCOME::SetRemoval(REMOVAL_STARTED);
  INT_PTR frame = reinterpret_cast<INT_PTR>(job.Frame);
  INT_PTR progress = reinterpret_cast<INT_PTR>(job.Progress);
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKREMOVESTART, 0, frame, progress, 0, everything ? 1 : 0);

  RECORDLISTS lists = ReadRecordLists();
  SETUP::CallSetupHook(SETUPHOOK_REMOVEREAD, gUninstallPath.Safe());
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKREMOVEREAD, 0, frame, progress, 0,
                          reinterpret_cast<INT_PTR>(gUninstallPath.Safe()));

  StopService();
  FILESINUSE::BeforeRemoval(gUninstallPath, lists.Files, lists.Protect);
  SYSTEMFOLDERS folders;
  RemoveInstalledFiles(lists);
  // Only a folder below the start menu's programs folders is a program group.
  if (lists.Startmenu.HasText() && !folders.IsGroupFolder(lists.Startmenu))
    Logit("SETUP::RemovalThread refused group %s: not a program group\n", lists.Startmenu.Safe());
  else
    REMOVAL::RemoveProgramGroup(lists.Startmenu, lists.StartmenuFiles);
  RemoveDesktopShortcuts(lists);
  if (everything)
    RemoveEverything(lists, folders);
  else
    RemoveEmptiedInstallFolder(lists, folders);
  RemoveFileTypes(lists);
  RemoveFirewallExceptions(lists);
  // A record whose files are neither gone nor scheduled stays, so that a removal can be run again.
  bool complete = Leftovers().Complete();
  if (complete)
    RemoveRecord();
  else
    Logit("SETUP::RemovalThread keeps the record: files of it remain\n");
  OSYS::SetAutoStart(gUninstallKey.Text(), nullptr);

  FILESINUSE::After(false);
  SETUP::CallSetupHook(SETUPHOOK_REMOVED, nullptr);
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKREMOVEDONE, 0, frame, progress);
  if (complete) RUNOUTCOME::SetRemoval(REMOVAL_DONE);
  ShowDone(job, everything);
  // Nobody closes the last page of a silent run: the wizard closes itself.
  if (WINOXLAN::Silent())
    PostMessageA(job.Frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 (LPARAM)GetDlgItem(job.Frame, IDCANCEL));
  Logit("SETUP::~RemovalThread\n");
  return 0;
}

STRING REMOVAL::EntryFileName(const STRING& entry) {
  int cut = -1;
  for (int i = 0; i < entry.Length(); i++) {
    char c = entry.At(i);
    if (c == '\\' || c == '/' || c == ':') cut = i;
  }
  return entry.Mid(cut + 1);
}

bool REMOVAL::IsProtectedEntry(const STRING& entry, const STRING& protectList) {
  // The installation's own rule on the whole name (wildcards, "name;display name", folders),
  // and as records have always been read, on the file name alone.
  return UNZIPPER::ListProtects(protectList, entry) ||
         UNZIPPER::ListProtects(protectList, EntryFileName(entry));
}

void REMOVAL::RemoveProgramGroup(const STRING& startmenu, const STRING& names) {
  FILENAME group;
  group = startmenu;
  if (startmenu.IsEmpty() || !group.IsDirectory()) return;
  RemoveShortcuts(group, names, true);
  // A shortcut named "Docs\Manual" made the sub-folder Docs: once its shortcuts are gone it
  // goes too, innermost first, or the group never empties. One the user filled stays.
  ForEachEntry(names, [&](const STRING& entry) {
    if (!NAMERULES::IsInsideName(entry)) return;
    STRING folder(entry);
    FILENAME::BackslashPath(folder);
    for (int cut = folder.Length() - 1; cut > 0; cut--) {
      if (folder.At(cut) != '\\') continue;
      folder.Truncate(cut);
      if (!FILENAME::Join(group, folder).RmDir()) break;
    }
  });
  group.RmDir();
}

STRING REMOVAL::VendorFolder(const STRING& key) {
  return key.Length() >= 10 && key.Left(10) == "Postwarden" ? STRING("Ferox") : STRING("OxLan");
}
