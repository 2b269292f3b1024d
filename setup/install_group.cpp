// The program group step: the start-menu group with its shortcuts, the desktop icon, their
// record in the uninstall record and the firewall exceptions; or the hand-over of a Windows CE
// package to the device's application manager.
#include <objbase.h>

#include "firewall/firewall.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "os/shortcuts.h"
#include "resources/strings.h"
#include "setup/install.h"
#include "setup/install_pages.h"
#include "setup/main.h"
#include "setup/namerules.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/systemfolders.h"
#include "setup/uninstallrecord.h"

namespace {

// System folder types of OSYS::GetSystemPath.
const int kUserPrograms = 0;
const int kDesktop = 8;
const int kCommonPrograms = 10;

STRING FolderWithoutBackslash(int type) {
  STRING path = OSYS::GetSystemPath(type);
  if (!path.IsEmpty() && path.At(path.StrLen - 1) == '\\') path.Truncate(path.StrLen - 1);
  return path;
}

bool StartsWith(const STRING& text, const char* prefix) {
  int n = (int)strlen(prefix);
  return text.StrLen >= n && STRING::Compare(text.Left(n).Safe(), prefix) == 0;
}

bool IsWebAddress(const STRING& target) {
  return StartsWith(target, "http://") || StartsWith(target, "https://");
}

// The text after the last "\" (all of it when there is none).
STRING LastComponent(const STRING& path) {
  int at = -1;
  for (int i = 0; i < path.StrLen; i++)
    if (path.At(i) == '\\') at = i;
  return path.Mid(at + 1);
}

void AppendTo(STRING& list, const STRING& entry) {
  if (!list.IsEmpty()) list.Append("|");
  list.Append(entry);
}

void TrimBars(STRING& list) { list.Trim('B', "|"); }

// A "%PATH%\" target is the full name of the file that the system's search finds; a target
// the search does not find stays as written. The file is only looked for, never loaded: a
// library of that name in a folder of the PATH must not run inside the setup.
STRING SearchedTarget(const STRING& target) {
  STRING name = target.Mid(7);
  char full[257] = "";
  DWORD n = SearchPathA(nullptr, name.Safe(), ".dll", sizeof full - 1, full, nullptr);
  if (n == 0 || n >= sizeof full - 1) {
    Logit("SETUP::GroupStep %s not found by the search\n", name.Safe());
    return target;
  }
  return STRING(full);
}

// The first element of StartmenuOpts whose target, without one leading "*", is `program`.
STRING ShortcutNameOf(const STRING& startmenuOpts, const STRING& program) {
  STRING element;
  for (int i = 0; !(element = startmenuOpts.Token(i, "|")).IsNull(); i++) {
    element.Trim();
    if (element.IsEmpty()) continue;
    STRING target = EntryElement(element, 1);
    if (StartsWith(target, "*")) target = target.Mid(1);
    if (STRING::Compare(target.Safe(), program.Safe()) == 0) return EntryElement(element, 0);
  }
  return STRING();
}

// One shell link: the entry's fields below the install directory, saved as folder\name.LNK.
bool SaveShellLink(const STRING& folder, const STRING& name, const STRING& target,
                   const STRING& arguments, const STRING& iconFile, int iconIndex) {
  SHELLLINK link;
  HRESULT hres = link.Created();
  if (!SUCCEEDED(hres)) {
    Assert(0, "SUCCEEDED(hres)", "install", 796, nullptr, 0);
    return false;
  }
  link.SetDescription(LastComponent(name).Safe());
  link.SetPath(FILENAME(gInstallDir, target).Safe());
  link.SetArguments(arguments.Safe());
  link.SetWorkingDirectory(gInstallDir.Safe());
  if (!iconFile.IsEmpty()) link.SetIconLocation((gInstallDir || "\\" || iconFile).Safe(), iconIndex);
  hres = link.QueryFile();
  if (!SUCCEEDED(hres)) {
    Assert(0, "SUCCEEDED(hres)", "install", 838, "Programgroup entry or desktop icon", 0);
    return false;
  }
  STRING file;
  file.Format("%s\\%s.LNK", folder.Safe(), name.Safe());
  OSYS::MakePath(FILENAME(file).GetPath());
  return SUCCEEDED(link.Save(file.Safe()));
}

bool SaveInternetShortcut(const STRING& folder, const STRING& name, const STRING& address) {
  INTERNETSHORTCUT shortcut;
  if (!SUCCEEDED(shortcut.Created())) return false;
  shortcut.SetURL(address.Safe());
  STRING file;
  file.Format("%s\\%s.URL", folder.Safe(), name.Safe());
  OSYS::MakePath(FILENAME(file).GetPath());
  return SUCCEEDED(shortcut.Save(file.Safe()));
}

// Makes the shortcuts of `list` and records their names in the group and desktop lists.
void MakeShortcuts(const STRING& list, bool createGroup, STRING& groupFiles, STRING& desktopFiles) {
  STRING element;
  for (int i = 0; !(element = list.Token(i, "|")).IsNull(); i++) {
    if (element.IsEmpty()) continue;
    STRING name = EntryElement(element, 0), target = EntryElement(element, 1);
    STRING arguments = EntryElement(element, 2), icon = EntryElement(element, 3);
    // The name becomes a file below the group or the desktop and must stay there.
    if (!NAMERULES::IsInsideName(name)) {
      Logit("SETUP::GroupStep shortcut '%s' refused: not a name inside its folder\n", name.Safe());
      continue;
    }
    if (IsWebAddress(target)) {
      // Web addresses never go to the desktop.
      if (createGroup && SaveInternetShortcut(gProgramGroupDir, name, target))
        groupFiles.Append(name || "|");
      continue;
    }
    STRING iconFile;
    int iconIndex = 0;
    if (!icon.IsEmpty()) {
      iconFile = icon.Token(0, ":", TOKEN_NOTNULL);
      iconIndex = icon.Token(1, ":", TOKEN_NOTNULL).ToInt();
    }
    bool desktop = StartsWith(target, "#");
    STRING folder = desktop ? FolderWithoutBackslash(kDesktop) : gProgramGroupDir;
    if (StartsWith(target, "%PATH%\\")) target = SearchedTarget(target);
    int lead = 0;
    while (lead < target.StrLen && (target.At(lead) == '*' || target.At(lead) == '#')) lead++;
    target = target.Mid(lead);
    if (!desktop && !createGroup) continue;
    if (!SaveShellLink(folder, name, target, arguments, iconFile, iconIndex)) continue;
    (desktop ? desktopFiles : groupFiles).Append(name || "|");
  }
}

void AddFirewallExceptions() {
  if (!ConfigPresent(gSetupConfig, "AddToFirewall")) return;
  STRING programs = ConfigText(gSetupConfig, "AddToFirewall");
  STRING startmenuOpts = ConfigText(gSetupConfig, "StartmenuOpts");
  STRING appName = ConfigText(gSetupConfig, "AppName");
  FIREWALL firewall;
  if (!firewall.boolUpAndRunning) {
    Logit("SETUP::GroupStep no firewall to add exceptions to\n");
    return;
  }
  STRING program;
  for (int i = 0; !(program = programs.Token(i, "|")).IsNull(); i++) {
    if (program.IsEmpty()) continue;
    STRING rule = ShortcutNameOf(startmenuOpts, program);
    if (rule.IsNull()) rule = appName;
    firewall.AddApplication((gInstallDir || "\\" || program).Safe(), rule.Safe());
  }
}

// Moves an earlier install's group to the chosen name, inside its own parent folder; only a
// recorded folder that is a program group.
void RenameMovedGroup(const SYSTEMFOLDERS& folders) {
  STRING iniKey = ConfigText(gSetupConfig, "IniKey");
  if (iniKey.IsEmpty()) return;
  STRING old;
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, iniKey.Safe(), REGMODE_READ);
  if (!record.IsOpen() || !record.ReadText("UninstallStartmenu", old) || old.IsEmpty()) return;
  if (STRING::Compare(old.Safe(), gProgramGroupDir.Safe()) == 0) return;
  if (!folders.IsGroupFolder(old) || !folders.IsGroupFolder(gProgramGroupDir)) {
    Logit("SETUP::GroupStep recorded group %s refused: not a program group\n", old.Safe());
    return;
  }
  FILENAME(old).Rename(LastComponent(gProgramGroupDir), false);
}

// Adds to `names` the earlier record's shortcuts (value `value`) that this run did not make but
// that still stand in `folder`: a repair in another language makes the uninstall shortcut under
// another name, and the earlier one must still go with the removal.
void KeepEarlierShortcuts(REGISTRY& record, const char* value, const STRING& folder, STRING& names) {
  STRING earlier;
  if (folder.IsEmpty() || !record.ReadText(value, earlier)) return;
  STRING name;
  for (int i = 0; !(name = earlier.Token(i, "|")).IsNull(); i++) {
    if (name.IsEmpty() || !NAMERULES::IsInsideName(name)) continue;
    if (("|" || names || "|").iPos(("|" || name || "|").Safe()) >= 0) continue;
    STRING link = NAMERULES::JoinInside(folder, name || ".LNK"), url = NAMERULES::JoinInside(folder, name || ".URL");
    if (!FILENAME(link).Exists() && !FILENAME(url).Exists()) continue;
    Logit("SETUP::GroupStep earlier shortcut %s kept in the record\n", name.Safe());
    AppendTo(names, name);
  }
}

void RecordShortcuts(STRING groupFiles, STRING desktopFiles) {
  TrimBars(groupFiles);
  TrimBars(desktopFiles);
  STRING iniKey = ConfigText(gSetupConfig, "IniKey");
  if (iniKey.IsEmpty() || (groupFiles.IsEmpty() && desktopFiles.IsEmpty())) return;
  {
    REGISTRY earlier(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, iniKey.Safe(), REGMODE_READ);
    if (earlier.IsOpen() && !groupFiles.IsEmpty())
      KeepEarlierShortcuts(earlier, "UninstallStartmenuFiles", gProgramGroupDir, groupFiles);
    if (earlier.IsOpen() && !desktopFiles.IsEmpty())
      KeepEarlierShortcuts(earlier, "UninstallDesktopFiles", FolderWithoutBackslash(kDesktop), desktopFiles);
  }
  // The copy step made the record; without one the shortcuts make none.
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, iniKey.Safe(), REGMODE_WRITE);
  if (!groupFiles.IsEmpty()) {
    record.Write("UninstallStartmenu", gProgramGroupDir.Safe());
    record.Write("UninstallStartmenuFiles", groupFiles.Safe());
  }
  if (!desktopFiles.IsEmpty()) record.Write("UninstallDesktopFiles", desktopFiles.Safe());
}

int ActiveSyncInstall() {
  STRING argument = "\"" || gInstallDir || "\\pcinstall.ini\"";
  int exitCode = 0;
  bool started = OSYS::StartProgram(gCEAppMgrPath, argument, STRING(),
                                    OSYS::GetStringFromResource(IDS_SETUP_CAPTION), SP_SYNC, nullptr,
                                    &exitCode);
  Logit("SETUP::GroupStep application manager %s %s started=%d\n", gCEAppMgrPath.Safe(),
        argument.Safe(), started);
  return STEPNEXT;
}

}  // namespace

int GroupStep(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  HWND pageWindow = page ? page->hWnd : nullptr;
  Logit("SETUP::GroupStep page %08x\n", (unsigned)(UINT_PTR)pageWindow);
  if (ConfigFlag(gSetupConfig, "ActiveSyncInstall")) return ActiveSyncInstall();

  // The desktop candidate: the last entry whose target is marked with "*".
  STRING startmenuOpts = ConfigText(gSetupConfig, "StartmenuOpts");
  STRING desktopEntry, element;
  int desktopLevel = 0;
  for (int i = 0; !(element = startmenuOpts.Token(i, "|")).IsNull(); i++) {
    element.Trim();
    if (element.IsEmpty()) continue;
    STRING target = EntryElement(element, 1);
    if (!StartsWith(target, "*")) continue;
    desktopLevel = ConfigNumber(gSetupConfig, "DesktopIcon", "1");
    desktopEntry = EntryElement(element, 0) || ";#" || target.Mid(1) || ";" || EntryElement(element, 2);
  }

  STRING userPrograms = FolderWithoutBackslash(kUserPrograms);
  STRING commonPrograms = FolderWithoutBackslash(kCommonPrograms);
  RADIOBUTTON user(pageWindow, IDC_GROUP_USER), allUsers(pageWindow, IDC_GROUP_ALLUSERS),
      none(pageWindow, IDC_GROUP_NONE);
  CHECKBOX desktopBox(pageWindow, IDC_GROUP_DESKTOP);
  if (commonPrograms.IsEmpty()) {
    allUsers.Enable(false);
    commonPrograms = userPrograms;
  }
  bool repair = gInstallType == "1";
  (repair ? none : user).SetCheck(1);
  (repair ? none : user).SetFocus();
  desktopBox.Show(desktopLevel != 0 ? SW_SHOW : SW_HIDE);
  if (desktopLevel >= 2 && !repair) desktopBox.SetCheck(1);

  if (ConfigSet(gSetupConfig, "InstallProgramGroup")) {
    int choice = ConfigNumber(gSetupConfig, "InstallProgramGroup");
    RADIOBUTTON* radios[] = {&user, &allUsers, &none};
    // A value outside 1..3 names no radio button and leaves the page's choice.
    if (choice >= 1 && choice <= 3)
      for (int i = 0; i < 3; i++) radios[i]->SetCheck(i == choice - 1 ? 1 : 0);
  }
  if (ConfigSet(gSetupConfig, "InstallDesktopIcon"))
    desktopBox.SetCheck(ConfigNumber(gSetupConfig, "InstallDesktopIcon") != 0 ? 1 : 0);
  // The user decides about a group whose name the page shows.
  SetDlgItemTextA(pageWindow, IDC_GROUP_NAME,
                  ControlTextReplaced(pageWindow, IDC_GROUP_NAME, "$GROUP",
                                      ConfigText(gSetupConfig, "StartmenuName")).Safe());

  int code = ConfigFlag(gSetupConfig, "InstallSkipStartMenu", "0") ? STEPNEXT : frame->RunPage();
  if (code != STEPNEXT) return code;

  bool createGroup = none.GetCheck() != BST_CHECKED;
  HRESULT com = CoInitialize(nullptr);
  STRING root = userPrograms;
  if (user.GetCheck() != BST_CHECKED && allUsers.GetCheck() == BST_CHECKED) {
    root = commonPrograms;
    gAllUsersGroup = "1";
  }
  gProgramGroupDir = FILENAME(root, ConfigText(gSetupConfig, "StartmenuName"));
  bool desktopWanted = desktopBox.GetCheck() == BST_CHECKED;
  Logit("SETUP::GroupStep group %s create=%d desktop=%d\n", gProgramGroupDir.Safe(), createGroup,
        desktopWanted);
  SYSTEMFOLDERS folders;
  RenameMovedGroup(folders);
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKGROUPCHOSEN, 0, 0, 0, 0,
                          reinterpret_cast<INT_PTR>(&gProgramGroupDir));
  // A StartmenuName (or a hook's folder) that leaves the start menu gets no group there.
  if (createGroup && !folders.IsGroupFolder(gProgramGroupDir)) {
    Logit("SETUP::GroupStep group %s refused: not below a programs folder\n",
          gProgramGroupDir.Safe());
    createGroup = false;
  }

  STRING list;
  if (createGroup) {
    OSYS::MakePath(gProgramGroupDir);
    list = startmenuOpts;
    if (ConfigFlag(gSetupConfig, "StartmenuUninstall", "0")) {
      STRING name = OSYS::GetStringFromResource(IDS_GROUP_UNINSTALL);
      name.Replace("$PROGRAM", ConfigText(gSetupConfig, "AppName").Safe());
      AppendTo(list, name || ";setup.exe;-remove " || ConfigText(gSetupConfig, "IniKey") ||
                         ";setup.exe:1");
    }
  }
  if (desktopWanted && !desktopEntry.IsEmpty()) AppendTo(list, desktopEntry);
  STRING groupFiles, desktopFiles;
  MakeShortcuts(list, createGroup, groupFiles, desktopFiles);
  if (SUCCEEDED(com)) CoUninitialize();

  RecordShortcuts(groupFiles, desktopFiles);
  STRING iniKey = ConfigText(gSetupConfig, "IniKey");
  SETUP::CallNewSetupHook(fpNewSetupHook, HOOKSHORTCUTSDONE, 0, 0, 0, 0,
                          reinterpret_cast<INT_PTR>(iniKey.Text()));
  AddFirewallExceptions();
  Logit("SETUP::~GroupStep group files %s desktop files %s\n", groupFiles.Safe(),
        desktopFiles.Safe());
  return STEPNEXT;
}
