#include "setup/uninstallrecord.h"

#include "frame/oxlan.h"
#include "os/registry.h"
#include "setup/namerules.h"
#include "setup/recordinventory.h"
#include "setup/setupconfig.h"

namespace {
// Writes `text` as the default value of `key` below the classes root, creating the key.
void WriteClassKey(const STRING& key, const STRING& text) {
  REGISTRY reg(HKEY_CLASSES_ROOT, key.Buffer, nullptr, REGMODE_CREATE);
  reg.Write(nullptr, text.Safe());
}
}  // namespace

void RegisterFileTypes(const STRING& fileTypes, STRING& rootClasses) {
  STRING dir(gInstallDir);
  dir.MakeNotNull();
  dir.Trim('R', "\\/");
  dir.Append("\\");
  rootClasses.MakeNotNull();
  Logit("SETUP::RegisterFileTypes %s\n", fileTypes.Safe());
  for (int i = 0;; i++) {
    STRING entry = fileTypes.Token(i, "|");
    if (entry.IsNull()) break;
    entry.Trim('B', " \t");
    STRING extension = EntryElement(entry, 0);
    STRING classAndDescription = EntryElement(entry, 1);
    STRING className = classAndDescription.Token(0, "=", TOKEN_NOTNULL);
    STRING description = classAndDescription.Token(1, "=", TOKEN_NOTNULL);
    STRING openCommand = EntryElement(entry, 2);
    STRING icon = EntryElement(entry, 3);
    STRING options = EntryElement(entry, 4);
    if (extension.IsEmpty() || className.IsEmpty() || description.IsEmpty() ||
        openCommand.IsEmpty() || icon.IsEmpty()) {
      Logit("SETUP::RegisterFileTypes skipping incomplete entry '%s'\n", entry.Safe());
      continue;
    }
    // A malformed or system name would take over (and at removal delete) a key of the system.
    if (!NAMERULES::IsExtension(extension) || !NAMERULES::IsClassName(className)) {
      Logit("SETUP::RegisterFileTypes refused '%s': extension '%s' or class '%s' is not a file type's\n",
            entry.Safe(), extension.Safe(), className.Safe());
      continue;
    }
    WriteClassKey(extension, className);
    WriteClassKey(className, description);
    WriteClassKey(className || "\\DefaultIcon", dir || icon);
    if (openCommand != "{null}") WriteClassKey(className || "\\Shell\\open\\command", dir || openCommand);
    if (options.Pos("{textedit}") >= 0)
      WriteClassKey(className || "\\Shell\\edit\\command", STRING("notepad %1"));
    rootClasses.Append(extension || "|" || className || "|");
  }
}

STRING UninstallCommand(const STRING& installDir, const STRING& iniKey) {
  return "\"" || installDir || "\\Setup.exe\" -remove \"" || iniKey || "\"";
}

bool WriteUninstallRecord(const STRING& installedFiles, STRING rootClasses, bool createdFolder,
                          const STRING& copiedFiles) {
  STRING iniKey = ConfigText(gSetupConfig, "IniKey");
  if (iniKey.IsEmpty()) {
    Logit("SETUP::WriteUninstallRecord no IniKey, no record\n");
    return false;
  }
  REGISTRY reg(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, iniKey.Buffer, REGMODE_CREATE);
  if (!reg.IsOpen()) return false;
  STRING oldPath, oldCreated;
  if (!createdFolder && reg.Read("UninstallPath", oldPath) && reg.Read(UNINSTALL_PATHCREATED, oldCreated))
    createdFolder = oldCreated == "1" && oldPath == gInstallDir;
  rootClasses.MakeNotNull();
  rootClasses.Trim('R', "|");
  STRING version = ConfigText(gSetupConfig, "AppVersion");
  reg.Write("DisplayName", RECORDINVENTORY::DisplayName(gSetupConfig).Buffer);
  reg.Write("DisplayVersion", version.Buffer);
  reg.Write("DisplayIcon", (gInstallDir || "\\" || ConfigText(gSetupConfig, "UninstallIcon")).Buffer);
  reg.Write("Publisher", ConfigDefault(gSetupConfig, "Publisher", OXLAN_PUBLISHER).Buffer);
  reg.Write("URLInfoAbout", ConfigDefault(gSetupConfig, "URLInfoAbout", OXLAN_WEBSITE).Buffer);
  reg.Write("AppName", ConfigText(gSetupConfig, "AppName").Buffer);
  reg.Write("Version", version.Buffer);
  reg.Write("UninstallString", UninstallCommand(gInstallDir, iniKey).Buffer);
  reg.Write("UninstallFiles", (installedFiles || "").Buffer);
  reg.Write(UNINSTALL_COPIEDFILES, (copiedFiles || "").Buffer);
  reg.Write("UninstallPath", (gInstallDir || "").Buffer);
  reg.Write(UNINSTALL_PATHCREATED, createdFolder ? "1" : "0");
  reg.Write("UninstallRootClasses", rootClasses.Buffer);
  reg.Write("UninstallProtect", ConfigDefault(gSetupConfig, "ProtectedFiles", "").Buffer);
  if (ConfigPresent(gSetupConfig, "AddToFirewall"))
    reg.Write("UninstallFirewall", ConfigText(gSetupConfig, "AddToFirewall").Buffer);
  if (ConfigPresent(gSetupConfig, "UninstallEmail")) {
    STRING mail = ConfigText(gSetupConfig, "UninstallEmail");
    if (mail.Pos(";") >= 0) reg.Write("UninstallEmail", mail.Buffer);
  }
  // What package managers, deployment tools and inventories read.
  RECORDINVENTORY::Write(reg, installedFiles);
  return true;
}
