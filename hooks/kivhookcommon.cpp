#include "hooks/kivhookcommon.h"

#include <shellapi.h>

#include <cstring>

#include "core/binary.h"
#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "hooks/kivsetuphooks.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/setupconfig.h"
#include "setup/setupdialog.h"
#include "setup/systemfolders.h"
#include "setup/uninstallrecord.h"
#include "toolkit/datadialogitems.h"
#include "toolkit/datadialogs.h"
#include "toolkit/msgbox.h"

namespace {

const char kOxLanKey[] = "Software\\OxLan";

bool InFolder(const STRING& folder, const char* name) {
  return FILENAME(folder, name).Exists();
}

bool SameFolder(const STRING& a, const STRING& b) {
  FILENAME fa, fb;
  fa = a;
  fb = b;
  return fa == fb;
}

// `outer` is the folder `inner` or one above it.
bool HoldsFolder(const STRING& outer, const STRING& inner) {
  FILENAME o, i;
  o = outer;
  i = inner;
  if (o.IsEmpty() || i.Length() < o.Length() || !(i.Left(o.Length()) == o)) return false;
  return i.Length() == o.Length() || i.At(o.Length()) == '\\';
}

}  // namespace

STRING SETUP::PageText(HWND page, int id) {
  char text[MAX_PATH + 1] = "";
  if (page) GetDlgItemTextA(page, id, text, sizeof text);
  return STRING(text);
}

KIVHOOK::KIVHOOK(const KIVPRODUCT& product, STEPCALLBACK usagePage, STEPCALLBACK folderPage)
    : Product(product), UsageCallback(usagePage), FolderCallback(folderPage) {
  Reset();
}

void KIVHOOK::Reset() {
  Language = 7;
  HomePath.Clear();
  WorkPath.Clear();
  OldVersion.Clear();
  DataFound = 0;
  UsageType = "5";
  Subsystems1 = "111";
  Subsystems2 = "111";
  OldStartmenu.Clear();
}

int KIVHOOK::Call(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR, INT_PTR p6) {
  SETUP::LogKivHookCall(reason, value, p6);
  switch (reason) {
    case HOOKSTEPS:
      if (p6) InsertPages(reinterpret_cast<STEP*>(p6));
      break;
    case HOOKINIT:
      Language = value;
      FindPrevious();
      if (HomePath.IsNull()) HomePath = "";
      if (OldVersion.IsNull()) OldVersion = "";
      Logit("SETUP::KivHook %s previous %s work %s version %s\n", Product.key, HomePath.Safe(),
            WorkPath.Safe(), OldVersion.Safe());
      break;
    case HOOKSTEPENTER:
      if (value == STEPDIRECTORY) DirectoryHint(reinterpret_cast<HWND>(p4));
      break;
    case HOOKSTEPLEAVE:
      if (value == STEPDIRECTORY) CheckExistingData(reinterpret_cast<HWND>(p4));
      break;
    case HOOKGROUPCHOSEN:
      OlderRecords(false);
      break;
    case HOOKSHORTCUTSDONE:
      OlderRecords(true);
      break;
    case HOOKREMOVESTART:
      RemoveDataFolder(reinterpret_cast<HWND>(p3), p6);
      break;
    case HOOKFINISHED:
      StartProduct();
      break;
    default:
      break;
  }
  return 1;
}

void KIVHOOK::InsertPages(STEP* steps) {
  STEP usage = {16, IDS_KIV_USAGE_TITLE, IDS_KIV_USAGE_SUBTITLE, IDD_KIV_USAGE, nullptr,
                UsageCallback, 0};
  STEP folder = {15, IDS_KIV_DATAFOLDER_TITLE, IDS_KIV_DATAFOLDER_SUBTITLE, IDD_KIV_DATAFOLDER,
                 nullptr, FolderCallback, 0};
  SETUP::InsertSteps(steps, usage, folder, Product.source, Product.finishLine, Product.advLine);
}

void KIVHOOK::DirectoryHint(HWND page) {
  if (HomePath.HasText() && gInstallType.ToInt() == 0 && page)
    SetDlgItemTextA(page, IDC_KIV_HINT, OSYS::GetStringFromResource(Product.hintId).Safe());
}

void KIVHOOK::CheckExistingData(HWND page) {
  STRING folder = SETUP::PageText(page, IDC_KIV_FOLDER_ENTRY);
  if (folder.IsEmpty()) {
    DataFound = 1;
    return;
  }
  FILENAME admin(folder, "admin.ini");
  // The old file is set aside only once its copy is safe: without a copy it stays, and
  // counts as KIV data below.
  if (gInstallType.ToInt() == 0 && admin.Exists() && admin.CopyTo("admin.ini.bak", false))
    admin.Remove();
  static const char* const kData[] = {"phonebk", "admin.ini", "options\\standard.cfg",
                                      "options\\standard.kfg", "options\\standard.kiv"};
  DataFound = 0;
  for (const char* name : kData) {
    if (!Product.looksAtKfg && strcmp(name, "options\\standard.kfg") == 0) continue;
    if (InFolder(folder, name)) DataFound = 1;
  }
  Logit("SETUP::KivHook %s data in %s: %d\n", Product.key, folder.Safe(), DataFound);
}

bool KIVHOOK::FreshInstall() const {
  return gInstallType.ToInt() == 0 && DataFound == 0 && !InFolder(gInstallDir, "admin.ini");
}

void KIVHOOK::SetSubsystems(int misc) {
  int type = UsageType.ToInt();
  Subsystems1 = type >= 1 && type <= 3 ? "12#" : type == 4 ? "21#" : "11#";
  Subsystems2 = "11#";
  char last = misc == 0 ? '0' : misc == 2 ? '2' : '1';
  Subsystems1.At(2) = last;
  Subsystems2.At(2) = last;
}

int KIVHOOK::UsagePage(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  if (!FreshInstall()) return STEPPASS;
  STRING misc("2");
  STRINGARRAY choices(OSYS::GetStringFromResource(IDS_KIV_USAGE_CHOICES), "|");
  while (choices.Count() > 64) choices.DeleteItem(choices.Count() - 1);
  for (int i = 0; i < 5; i++) page->AddItem(new DATARADIO(IDC_KIV_RADIO1 + i, &UsageType, i + 1));
  page->AddItem(new DATALIST(IDC_KIV_USAGE_LIST, &misc, &choices));
  bool skip = false;
  if (Product.configKeys) {
    STRING preset = ConfigText(gSetupConfig, "InstallKivUsageType");
    if (preset.HasText()) UsageType = STRING(preset.ToInt());
    preset = ConfigText(gSetupConfig, "InstallKivUsageTypeMisc");
    if (preset.HasText()) misc = STRING(preset.ToInt() - 1);
    skip = ConfigNumber(gSetupConfig, "InstallSkipKivUsageType", "0") != 0;
  }
  int r = skip ? STEPNEXT : frame->RunPage();
  if (r != STEPCANCEL) SetSubsystems(misc.ToInt());
  Logit("SETUP::KivHook %s usage %s misc %s: %s %s, %d\n", Product.key, UsageType.Safe(),
        misc.Safe(), Subsystems1.Safe(), Subsystems2.Safe(), r);
  return r;
}

STRING KIVHOOK::DataFolder(int type, const STRING& customFolder) const {
  const KIVDATATYPE& t = Product.types[type >= 1 && type <= 5 ? type - 1 : 0];
  switch (t.kind) {
    case KIVFOLDER_OWNNAME:
      return STRING(t.folder) || "\\" || Name(Product.ownName);
    case KIVFOLDER_SUBNAME:
      return gInstallDir || "\\" || Name(Product.subName);
    case KIVFOLDER_CUSTOM:
      return customFolder;
    default:
      return STRING(t.folder);
  }
}

STRING KIVHOOK::AdminIni(const STRING& dataFolder, int type) const {
  STRING text;
  text.Format("ConfigDataFolder=\"%s\"\n", dataFolder.Safe());
  FILENAME script(gInstallDir, "Script");
  if (SameFolder(FILENAME(dataFolder), gInstallDir) && script.IsDirectory())
    text.AppendFormat("DefaultScriptFolder=\"%s\"\n", script.Safe());
  const KIVDATATYPE& t = Product.types[type >= 1 && type <= 5 ? type - 1 : 0];
  if (Product.sharedInstallLine && t.allUsers) text.Append("SharedInstall=yes\n");
  text.Append("SetupCreatedConfig=yes\n");
  text.AppendFormat("SetupDefaultConfig=\"%s\"\n", UsageType.Safe());
  text.AppendFormat("SetupSubsystems=\"%.3s00000.%.3s00000\"", Subsystems1.Safe(),
                    Subsystems2.Safe());
  return text;
}

void KIVHOOK::SetForceWorkdir(DWORD value) {
  REGISTRY key(HKEY_CURRENT_USER, kOxLanKey, Product.key, REGMODE_WRITE);
  if (key.IsOpen()) key.Write("SetupForceWorkdir", value);
}

int KIVHOOK::DataFolderPage(SETUPDIALOGBOX* frame, DATADIALOG* page) {
  FILENAME admin(gInstallDir, "admin.ini");
  if (!FreshInstall()) {
    if (!admin.Exists()) {
      BINARY("ConfigDataFolder=\"%KIV%\"\nInstallerConfig=yes\n").Save(admin, "w");
      SetForceWorkdir(1);
    }
    return STEPPASS;
  }
  HWND p = page->Hwnd();
  STRING type("1"), custom("%USERPROFILE%"), browse("");
  for (int i = 0; i < 5; i++) {
    int id = IDC_KIV_RADIO1 + i;
    const KIVDATATYPE& t = Product.types[i];
    if (Product.labelIds[i])
      SetDlgItemTextA(p, id, OSYS::GetStringFromResource(Product.labelIds[i]).Safe());
    STRING label = SETUP::PageText(p, id);
    if (t.kind == KIVFOLDER_OWNNAME) label.Replace("$(PATH)", Name(Product.ownName));
    if (t.kind == KIVFOLDER_SUBNAME)
      label.Append((" (" || gInstallDir || "\\" || Name(Product.subName) || ")").Safe());
    SetDlgItemTextA(p, id, label.Safe());
    if (t.allUsers) EnableWindow(GetDlgItem(p, id), gAllUsersGroup.ToInt() != 0);
    page->AddItem(new DATARADIO(id, &type, i + 1));
    if (t.kind == KIVFOLDER_CUSTOM) {
      page->AddDisableItem(nullptr, IDC_KIV_FOLDER_ENTRY, nullptr, id, DDC_NOTSET, nullptr);
      page->AddDisableItem(nullptr, IDC_KIV_BROWSE, nullptr, id, DDC_NOTSET, nullptr);
    }
    // Vista and later keep programs' folders write-protected for their users.
    if (t.kind == KIVFOLDER_SUBNAME && OSYS::GetOSType() > 4)
      page->AddDisableItem(nullptr, id, nullptr, id, DDC_ALWAYS, nullptr);
  }
  page->AddItem(new DATAENTRY(IDC_KIV_FOLDER_ENTRY, &custom, 64));
  page->AddItem(new DATAPUSH(IDC_KIV_BROWSE, &browse, DATADIALOG::BrowseForFolderCallback, 0,
                             IDC_KIV_FOLDER_ENTRY));
  bool skip = false;
  if (Product.configKeys) {
    STRING preset = ConfigText(gSetupConfig, "InstallKivDataFolderType");
    if (preset.HasText()) type = STRING(preset.ToInt());
    preset = ConfigText(gSetupConfig, "InstallKivCustomDirectory");
    if (preset.HasText()) custom = preset;
    skip = ConfigNumber(gSetupConfig, "InstallSkipKivDataFolder", "0") != 0;
  }
  int r = skip ? STEPNEXT : frame->RunPage();
  // Only Next settles the folder: Back leaves the page without writing or asking anything.
  if (r != STEPNEXT) return r;

  int t = type.ToInt();
  STRING data = DataFolder(t, custom);
  Logit("SETUP::KivHook %s data folder type %d: %s\n", Product.key, t, data.Safe());
  if (Product.types[t >= 1 && t <= 5 ? t - 1 : 0].recorded) {
    REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, Product.key, REGMODE_WRITE);
    if (record.IsOpen()) record.Write("%KIVFILES%", data.Safe());
  }
  STRING text = AdminIni(data, t);
  if (admin.Exists()) admin.CopyTo(admin || ".bak", false);
  BINARY(text).Save(admin, "w");
  OSYS::MakePath(FILENAME(data));
  REGISTRY user(HKEY_CURRENT_USER, "Software\\Oxlan",
                ConfigText(gSetupConfig, "IniKey").Safe(), REGMODE_CREATE);
  user.DeleteValue("UserConfigFolder");
  int answer = TakeOver(frame ? frame->Hwnd() : nullptr, data);
  SetForceWorkdir(answer == 1 ? 1 : 2);
  return r;
}

bool KIVHOOK::IsOtherKivFolder(const STRING& folder, const char* const* subfolders, int count) {
  if (folder.IsEmpty() || !FILENAME(folder).IsDirectory() || SameFolder(FILENAME(folder), gInstallDir))
    return false;
  for (int i = 0; i < count; i++)
    if (!FILENAME(folder, subfolders[i]).IsDirectory()) return false;
  return true;
}

int SETUP::AskTakeOver(HWND owner, const STRING& folder) {
  STRING question;
  question.Format(OSYS::GetStringFromResource(IDS_KIV_TAKEOVER_QUESTION).Safe(), folder.Safe());
  // Silently the settings come along: the take-over copies them and keeps a backup.
  bool yes = WINOXLAN::YesNoMsgBox(
      owner, SETUP::ProductCaption(IDS_SETUP_CAPTION, ConfigText(gSetupConfig, "AppName")).Safe(),
      question.Safe(), true);
  Logit("SETUP::KivHook take over from %s: %d\n", folder.Safe(), yes);
  return yes ? 1 : 0;
}

void KIVHOOK::OlderRecords(bool remove) {
  REGISTRY uninstall(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, nullptr, REGMODE_WRITE);
  bool group = false, matched = false;
  for (int i = 0; i < Product.recordCount; i++) {
    const KIVRECORD& rec = Product.records[i];
    STRING path, startmenu;
    {
      REGISTRY old(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, rec.key, REGMODE_READ);
      if (!old.IsOpen()) continue;
      old.ReadText("UninstallPath", path);
      old.ReadText("UninstallStartmenu", startmenu);
    }
    if (path.IsEmpty() || !SameFolder(path, gInstallDir)) continue;
    Logit("SETUP::KivHook %s older record %s in the same folder\n", Product.key, rec.key);
    if (!remove) {
      if (!matched && startmenu.HasText()) OldStartmenu = startmenu;
      matched = true;
      continue;
    }
    uninstall.DeleteKey(rec.key, true);
    if (rec.removesGroup) group = true;
  }
  if (!group || OldStartmenu.IsEmpty()) return;
  // An older group of the same name is the folder the new shortcuts were just made in.
  if (HoldsFolder(OldStartmenu, gProgramGroupDir)) {
    Logit("SETUP::KivHook %s keeps %s: the new group lives there\n", Product.key,
          OldStartmenu.Safe());
    return;
  }
  // The older record names the folder: a system folder or one above it is never emptied.
  if (!SYSTEMFOLDERS().IsProductFolder(OldStartmenu)) {
    Logit("SETUP::KivHook %s keeps %s: not a folder of its own\n", Product.key,
          OldStartmenu.Safe());
    return;
  }
  STRINGARRAY files(64);
  OSYS::ListFiles(OldStartmenu, "*", &files, false);
  for (int i = 0; i < files.Count(); i++) {
    FILENAME f;
    f = *files.GetItem(i);
    f.Remove();
  }
  FILENAME folder;
  folder = OldStartmenu;
  folder.RmDir();
}

void KIVHOOK::RemoveDataFolder(HWND owner, INT_PTR removeAll) {
  if (!removeAll) return;
  STRING value;
  REGISTRY key(HKEY_CURRENT_USER, kOxLanKey, Product.key, REGMODE_READ);
  key.ReadText("%KIVFILES%", value);
  if (value.IsEmpty()) return;
  FILENAME folder(value);
  STRING last = folder.GetName();
  if (!folder.IsDirectory() || last.iPos("KIV") < 0) return;
  // The value is the user's to change: a system folder or one above it is never deleted.
  if (!SYSTEMFOLDERS().IsProductFolder(folder)) {
    Logit("SETUP::KivHook %s keeps the data folder %s: not a folder of its own\n", Product.key,
          folder.Safe());
    return;
  }
  STRING text = OSYS::GetStringFromResource(IDS_KIV_REMOVE_DATA1) ||
                OSYS::GetStringFromResource(IDS_KIV_REMOVE_DATA2);
  text.Replace("$PROGRAM", "KIV");
  text.Replace("$DIR", folder.Safe());
  // Asked only when everything goes, which a silent removal does only with /PURGE.
  if (WINOXLAN::YesNoMsgBox(owner, SETUP::ProductCaption(IDS_REMOVE_TITLE, STRING("KIV")).Safe(),
                            text.Safe(), true))
    OSYS::DeleteTree(folder, "*", true);
}

void KIVHOOK::StartProduct() {
  // Nothing is opened at the end of an unattended run.
  if (ConfigNumber(gSetupConfig, "SetupSilent", "0") != 0) {
    Logit("SETUP::KivHook %s silent run: the product is not started\n", Product.key);
    return;
  }
  FILENAME program(gInstallDir, "kiv.exe");
  HINSTANCE rc = ShellExecuteA(nullptr, "open", program.Safe(), nullptr, gInstallDir.Safe(),
                               SW_SHOWNORMAL);
  Logit("SETUP::KivHook %s start %s: %d\n", Product.key, program.Safe(), (int)(INT_PTR)rc);
}
