#include "setup/uninstallrecord.h"

#include <cstring>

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

// The default value of `key` below the classes root; null when the key does not exist.
STRING ClassKeyValue(const STRING& key) {
  REGISTRY reg(HKEY_CLASSES_ROOT, key.Buffer, nullptr, REGMODE_READ);
  if (!reg.IsOpen()) return STRING();
  STRING value("");
  reg.ReadText(nullptr, value);
  return value;
}

// A value of the product's existing uninstall record ("" when there is none).
STRING RecordValue(const char* name) {
  STRING value("");
  STRING iniKey = ConfigText(gSetupConfig, "IniKey");
  if (iniKey.IsEmpty()) return value;
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, iniKey.Buffer, REGMODE_READ);
  if (record.IsOpen()) record.ReadText(name, value);
  return value;
}

// Whether `name` is an element at an odd (`second`) or even position of a "|" pair list.
bool InPairs(const STRING& pairs, const STRING& name, bool second) {
  for (int i = second ? 1 : 0;; i += 2) {
    STRING element = pairs.Token(i, "|");
    if (element.IsNull()) return false;
    if (element.HasText() && element == name) return true;
  }
}

// The extensions a program's name ends in: the program of an open command reaches to one.
const char* const kProgramEndings[] = {".exe", ".com", ".bat", ".cmd"};

}  // namespace

STRING PairedValue(const STRING& pairs, const STRING& first) {
  for (int i = 0;; i += 2) {
    STRING element = pairs.Token(i, "|");
    if (element.IsNull()) return STRING();
    if (element.HasText() && element == first) return pairs.Token(i + 1, "|", TOKEN_NOTNULL);
  }
}

STRING QuotedCommand(const STRING& dir, const STRING& command) {
  STRING text(command);
  text.MakeNotNull();
  int end = -1;
  if (text.Length() > 0 && text.At(0) == '"') {
    // Quoted by the maker: the program is what the quotes hold.
    int close = text.Pos("\"", 1);
    if (close > 0) {
      STRING program = text.Mid(1, close - 1);
      return "\"" || dir || program || "\"" || text.Mid(close + 1);
    }
    text = text.Mid(1);
  }
  // The program reaches to the first blank after a program's extension ("my tool.exe %1"), or
  // else to the first blank.
  STRING lower(text);
  for (int i = 0; i < lower.Length(); i++)
    if (lower.At(i) >= 'A' && lower.At(i) <= 'Z') lower.Buffer[i] = (char)(lower.At(i) + 32);
  for (int at = 0; at < lower.Length() && end < 0; at++)
    for (const char* ending : kProgramEndings) {
      int n = (int)strlen(ending);
      if (strncmp(lower.Ptr(at), ending, (size_t)n) == 0 &&
          (at + n == lower.Length() || lower.At(at + n) == ' ')) {
        end = at + n;
        break;
      }
    }
  if (end < 0) {
    end = text.Pos(" ");
    if (end < 0) end = text.Length();
  }
  return "\"" || dir || text.Left(end) || "\"" || text.Mid(end);
}

void RegisterFileTypes(const STRING& fileTypes, STRING& rootClasses, STRING* earlierClasses) {
  STRING dir(gInstallDir);
  dir.MakeNotNull();
  dir.Trim('R', "\\/");
  dir.Append("\\");
  rootClasses.MakeNotNull();
  // What an earlier installation of the product registered and what it found before: a repair
  // or update keeps both.
  STRING ownRoots = RecordValue("UninstallRootClasses");
  STRING ownEarlier = RecordValue(UNINSTALL_EARLIERCLASSES);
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
    // A class is the product's when this setup makes it or an earlier installation made it;
    // another program's class would be changed now and deleted at the removal.
    if (!ClassKeyValue(className).IsNull() && !InPairs(ownRoots, className, true)) {
      Logit("SETUP::RegisterFileTypes refused '%s': the class '%s' belongs to another program\n",
            entry.Safe(), className.Safe());
      continue;
    }
    // The extension may name another program's class: that is recorded, to be given back.
    STRING current = ClassKeyValue(extension);
    STRING earlier = current.HasText() && !(current == className) ? current
                     : current == className ? PairedValue(ownEarlier, extension)
                                            : STRING();
    if (earlier.HasText()) {
      Logit("SETUP::RegisterFileTypes %s named %s before\n", extension.Safe(), earlier.Safe());
      if (earlierClasses) earlierClasses->Append(extension || "|" || earlier || "|");
    }
    WriteClassKey(extension, className);
    WriteClassKey(className, description);
    WriteClassKey(className || "\\DefaultIcon", dir || icon);
    if (openCommand != "{null}")
      WriteClassKey(className || "\\Shell\\open\\command", QuotedCommand(dir, openCommand));
    if (options.Pos("{textedit}") >= 0)
      WriteClassKey(className || "\\Shell\\edit\\command", STRING("notepad %1"));
    rootClasses.Append(extension || "|" || className || "|");
  }
}

STRING UninstallCommand(const STRING& installDir, const STRING& iniKey) {
  return "\"" || installDir || "\\Setup.exe\" -remove \"" || iniKey || "\"";
}

bool WriteUninstallRecord(const STRING& installedFiles, STRING rootClasses, bool createdFolder,
                          const STRING& copiedFiles, STRING earlierClasses) {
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
  earlierClasses.MakeNotNull();
  earlierClasses.Trim('R', "|");
  reg.Write(UNINSTALL_EARLIERCLASSES, earlierClasses.Buffer);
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
