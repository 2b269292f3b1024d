#include "uninstall/removalworker.h"

#include <commctrl.h>

#include <initializer_list>

#include "firewall/firewall.h"
#include "frame/oxlan.h"
#include "hooks/setuphook.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/main.h"
#include "setup/setupdialog.h"
#include "setup/runoutcome.h"
#include "setup/uninstallrecord.h"
#include "toolkit/msgbox.h"
#include "uninstall/uninstalldriver.h"

namespace {


// The record's lists, read once before anything is removed.
struct RECORDLISTS {
  STRING Files, Startmenu, StartmenuFiles, DesktopFiles, Protect, RootClasses, Firewall;
};

STRING ReadValue(REGISTRY& key, const char* name) {
  STRING value("");
  key.ReadText(name, value);
  return value;
}

RECORDLISTS ReadRecordLists() {
  REGISTRY record(gUninstallKey.Text(), UNINSTALL_ROOTKEY, 0);
  RECORDLISTS lists;
  lists.Files = ReadValue(record, "UninstallFiles");
  lists.Startmenu = ReadValue(record, "UninstallStartmenu");
  lists.StartmenuFiles = ReadValue(record, "UninstallStartmenuFiles");
  lists.DesktopFiles = ReadValue(record, "UninstallDesktopFiles");
  lists.Protect = ReadValue(record, "UninstallProtect");
  lists.RootClasses = ReadValue(record, "UninstallRootClasses");
  lists.Firewall = ReadValue(record, "UninstallFirewall");
  record.Close();
  return lists;
}

// A path without trailing separators, "/" as "\", and with its long names where it exists, so
// that "C:\PROGRA~1\" compares equal to "C:\Program Files".
STRING CanonicalFolder(const STRING& path) {
  STRING text(path);
  text.MakeNotNull();
  FILENAME::BackslashPath(text);
  text.Trim('R', "\\");
  char longName[MAX_PATH];
  DWORD n = GetLongPathNameA(text.Text(), longName, sizeof longName);
  if (n > 0 && n < sizeof longName) text = longName;
  text.Trim('R', "\\");
  return text;
}

// `folder` is `inner` or lies above it (both canonical).
bool Contains(const STRING& folder, const STRING& inner) {
  if (inner.Length() < folder.Length()) return false;
  if (!(inner.Left(folder.Length()) == folder)) return false;
  return inner.Length() == folder.Length() || inner.At(folder.Length()) == '\\';
}

bool IsPathPart(const STRING& part, bool allowEmpty) {
  if (part.IsEmpty()) return allowEmpty;
  return !(part == "." || part == "..");
}

void AddFolder(STRINGARRAY* out, const STRING& folder) {
  if (folder.HasText()) out->Add(CanonicalFolder(folder));
}

void AddEnvironmentFolder(STRINGARRAY* out, const char* name) {
  char value[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if (n > 0 && n < sizeof value) AddFolder(out, STRING(value));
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

void RemoveFile(const STRING& path) {
  FILENAME file;
  file = path;
  if (file.Exists()) file.Remove();
}

void StopService() {
  for (const char* argument : {"/STOP", "/UNINSTALL"})
    SETUP::RunServiceProgram(gUninstallPath, argument, nullptr);
}

void RemoveInstalledFiles(const RECORDLISTS& lists) {
  ForEachEntry(lists.Files, [&](const STRING& entry) {
    if (!REMOVAL::IsInsideEntry(entry)) {
      Logit("SETUP::RemovalThread skips %s: not inside %s\n", entry.Safe(), gUninstallPath.Safe());
      return;
    }
    if (REMOVAL::IsProtectedEntry(entry, lists.Protect)) {
      Logit("SETUP::RemovalThread keeps protected %s\n", entry.Safe());
      return;
    }
    RemoveFile(FILENAME(gUninstallPath, entry));
  });
}

// Shortcut names are names inside their folder, as files are inside the install folder, and
// joined as the group step wrote them.
void RemoveShortcuts(const STRING& folder, const STRING& names, bool withUrl) {
  ForEachEntry(names, [&](const STRING& entry) {
    if (!REMOVAL::IsInsideEntry(entry)) return;
    RemoveFile(FILENAME::Join(folder, entry || ".LNK"));
    if (withUrl) RemoveFile(FILENAME::Join(folder, entry || ".URL"));
  });
}

void RemoveDesktopShortcuts(const RECORDLISTS& lists) {
  if (lists.DesktopFiles.IsEmpty()) return;
  STRING desktop = OSYS::GetSystemPath(8);
  if (desktop.IsNull()) return;
  RemoveShortcuts(desktop, lists.DesktopFiles, false);
}

// The data folder is deleted only where the product itself puts it.
void RemoveDataFolder(const STRING& vendor, const STRINGARRAY& protectedFolders) {
  REGISTRY settings(gUninstallKey.Text(), "Software\\Oxlan\\", 1);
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
    if (!(CanonicalFolder(data) == CanonicalFolder(expected))) continue;
    if (REMOVAL::IsSafeTreeRoot(data, protectedFolders))
      OSYS::DeleteTree(data, "*.*", true);
    return;
  }
  Logit("SETUP::RemovalThread keeps the data folder %s\n", data.Safe());
}

void RemoveEverything() {
  STRINGARRAY protectedFolders;
  REMOVAL::ProtectedFolders(&protectedFolders);
  if (REMOVAL::IsSafeTreeRoot(gUninstallPath, protectedFolders))
    OSYS::DeleteTree(gUninstallPath, "*.*", true);
  else
    Logit("SETUP::RemovalThread no tree deletion of %s\n", gUninstallPath.Safe());
  STRING vendor = REMOVAL::VendorFolder(gUninstallKey);
  RemoveDataFolder(vendor, protectedFolders);
  STRING settingsKey = vendor || "\\" || gUninstallKey;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    REGISTRY software(root, "Software", nullptr, REGMODE_WRITE);
    software.DeleteKey(settingsKey.Text(), false);
  }
}

void RemoveFileTypes(const RECORDLISTS& lists) {
  if (lists.RootClasses.IsEmpty()) return;
  REGISTRY classes(HKEY_CLASSES_ROOT, "", nullptr, REGMODE_WRITE);
  ForEachEntry(lists.RootClasses, [&](const STRING& entry) { classes.DeleteKey(entry.Text(), true); });
}

void RemoveFirewallExceptions(const RECORDLISTS& lists) {
  if (lists.Firewall.IsEmpty()) return;
  FIREWALL firewall;
  if (!firewall.boolUpAndRunning) return;
  ForEachEntry(lists.Firewall, [&](const STRING& entry) {
    firewall.RemoveApplication(FILENAME(gUninstallPath, entry).Text());
  });
}

void RemoveRecord() {
  REGISTRY list(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, nullptr, REGMODE_WRITE);
  list.DeleteKey(gUninstallKey.Text(), false);
}

void SetText(HWND window, int id, const STRING& text) {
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
  RemoveInstalledFiles(lists);
  REMOVAL::RemoveProgramGroup(lists.Startmenu, lists.StartmenuFiles);
  RemoveDesktopShortcuts(lists);
  if (everything) RemoveEverything();
  RemoveFileTypes(lists);
  RemoveFirewallExceptions(lists);
  RemoveRecord();
  OSYS::SetAutoStart(gUninstallKey.Text(), nullptr);

  SETUP::CallSetupHook(SETUPHOOK_REMOVED, nullptr);
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKREMOVEDONE, 0, frame, progress);
  RUNOUTCOME::SetRemoval(REMOVAL_DONE);
  ShowDone(job, everything);
  // Nobody closes the last page of a silent run: the wizard closes itself.
  if (WINOXLAN::Silent())
    PostMessageA(job.Frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 (LPARAM)GetDlgItem(job.Frame, IDCANCEL));
  Logit("SETUP::~RemovalThread\n");
  return 0;
}

bool REMOVAL::IsSafeTreeRoot(const STRING& path, const STRINGARRAY& protectedFolders) {
  STRING text(path);
  text.MakeNotNull();
  FILENAME::BackslashPath(text);
  text.Trim('R', "\\");
  // A drive letter, a colon, a backslash and at least one folder name.
  if (text.Length() < 4 || text.At(1) != ':' || text.At(2) != '\\') return false;
  char drive = text.At(0);
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'))) return false;
  STRINGARRAY parts(text.Mid(3), "\\");
  for (int i = 0; i < parts.Count(); i++)
    if (!IsPathPart(*parts.GetItem(i), false)) return false;
  STRING folder = CanonicalFolder(text);
  for (int i = 0; i < protectedFolders.Count(); i++) {
    const STRING& guarded = *protectedFolders.GetItem(i);
    if (guarded.HasText() && Contains(folder, guarded)) return false;
  }
  return true;
}

void REMOVAL::ProtectedFolders(STRINGARRAY* out) {
  char buffer[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) AddFolder(out, STRING(buffer));
  n = GetSystemDirectoryA(buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) AddFolder(out, STRING(buffer));
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "CommonProgramFiles",
                           "USERPROFILE", "ALLUSERSPROFILE", "PUBLIC", "SystemRoot", "windir"})
    AddEnvironmentFolder(out, name);
  for (int type : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}) AddFolder(out, OSYS::GetSystemPath(type));
}

bool REMOVAL::IsInsideEntry(const STRING& entry) {
  if (entry.IsEmpty() || entry.At(0) == '\\' || entry.At(0) == '/') return false;
  if (entry.Pos(":") >= 0) return false;
  STRINGARRAY parts(entry, "\\/");
  for (int i = 0; i < parts.Count(); i++)
    if (!IsPathPart(*parts.GetItem(i), true)) return false;
  return true;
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
  STRING name = EntryFileName(entry);
  STRINGARRAY protect(protectList.IsNull() ? STRING("") : protectList, "|");
  for (int i = 0; i < protect.Count(); i++) {
    const STRING& guarded = *protect.GetItem(i);
    if (guarded.HasText() && guarded == name) return true;
  }
  return false;
}

void REMOVAL::RemoveProgramGroup(const STRING& startmenu, const STRING& names) {
  FILENAME group;
  group = startmenu;
  if (startmenu.IsEmpty() || !group.IsDirectory()) return;
  RemoveShortcuts(group, names, true);
  // A shortcut named "Docs\Manual" made the sub-folder Docs: once its shortcuts are gone it
  // goes too, innermost first, or the group never empties. One the user filled stays.
  ForEachEntry(names, [&](const STRING& entry) {
    if (!IsInsideEntry(entry)) return;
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
