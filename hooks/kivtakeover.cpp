#include "hooks/kivtakeover.h"

#include "core/binary.h"
#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "os/registry.h"

namespace {

// The folder text without trailing "\" and "/".
STRING Trimmed(const STRING& folder) {
  STRING t(folder);
  t.MakeNotNull();
  t.Trim('R', "\\/");
  return t;
}

void CopyFolder(const STRING& from, const char* fromName, const STRING& to, const char* toName) {
  OSYS::CopyTree(FILENAME(from, fromName), FILENAME(to, toName), "*.*", true, false);
}

bool CopyFile(const STRING& from, const STRING& to) {
  bool ok = FILENAME(from).CopyTo(FILENAME(to), true);
  Logit("SETUP::TakeOver copy %s -> %s: %d\n", from.Safe(), to.Safe(), ok);
  return ok;
}

// The V5 data folder holds logs, fee and phone-charge files and help indexes that belong to
// the old installation only.
bool IsLeftBehind(const STRING& entry) {
  static const char* const kExtensions[] = {".log", ".fee", ".kph", ".gid", ".hlp"};
  STRING tail = entry.Right(4);
  for (const char* ext : kExtensions)
    if (tail == ext) return true;
  return false;
}

void TakeOverFromV3V4(const STRING& data, const STRING& old) {
  FILENAME backup(data, "Previous Version Files (Backup)");
  static const char* const kFolders[] = {"Options", "Script", "SSH"};
  for (const char* folder : kFolders) CopyFolder(old, folder, backup, folder);
  for (const char* folder : kFolders) CopyFolder(old, folder, data, folder);
  FILENAME options(data, "Options");
  if (CopyFile(FILENAME(old, "Options", "Colortable.cfg"), FILENAME(options, "Colortable.kivini")))
    FILENAME(options, "Colortable.cfg").Rename("Colortable.cfg.old", false);
  FILENAME hosts(options, "KIVHOSTS.INI");
  if (!CopyFile(FILENAME(old, "Options", "KIVHOSTS.INI"), hosts))
    CopyFile(FILENAME(old, "PHONEBK"), hosts);
  SETUP::RewritePathInFile(FILENAME(options, "standard.cfg"), "Path=\"", old, "%KIVFILES%");
  SETUP::RewritePathInFile(hosts, "script=\"", old, "%KIVFILES%");
}

void TakeOverFromV5(const STRING& data, const STRING& old) {
  FILENAME source(old);
  FILENAME backup(data, "KIV Files V5 Backup");
  STRINGARRAY list(64);
  OSYS::ListFiles(source, "*", &list, true);
  for (int i = list.Count() - 1; i >= 0; i--)
    if (IsLeftBehind(*list.GetItem(i))) list.DeleteItem(i);
  OSYS::MakePath(backup);
  OSYS::CopyListed(list, source, backup, false);
  OSYS::CopyListed(list, source, data, false);
  FILENAME(data, "options", "colortable.ini").Rename("ColorTable.kivini", false);
}

}  // namespace

bool SETUP::RewritePathInFile(const STRING& file, const char* prefix, const STRING& from,
                              const char* to) {
  STRING old = Trimmed(from);
  if (old.IsEmpty()) return false;
  BINARY text;
  if (!text.Load(file, "r")) return false;
  text.Replace((STRING(prefix) || old).Safe(), (STRING(prefix) || to).Safe(), false);
  bool ok = text.Save(file, "w");
  Logit("SETUP::RewritePathInFile %s %s%s -> %s%s: %d\n", file.Safe(), prefix, old.Safe(), prefix,
        to, ok);
  return ok;
}

bool SETUP::SetRexxGlobalScbs() {
  REGISTRY rexx(HKEY_CURRENT_USER, "Software\\Enterprise Alternatives\\REXX\\ExecOptions", nullptr,
                REGMODE_CREATE);
  return rexx.Write("GlobalSCBs", (DWORD)0);
}

void SETUP::TakeOverKiv6(const STRING& dataFolder, int answer, const STRING& homePath,
                         const STRING& workPath, const STRING& oldVersion) {
  Logit("SETUP::TakeOverKiv6 %s %d %s %s %s\n", dataFolder.Safe(), answer, homePath.Safe(),
        workPath.Safe(), oldVersion.Safe());
  if (answer) {
    bool v5 = STRING::Compare(oldVersion.IsNull() ? "" : oldVersion.Text(), "V4") > 0;
    STRING compare = v5 ? workPath : homePath;
    STRING source = v5 || workPath.HasText() ? workPath : homePath;
    FILENAME data(dataFolder);
    // Folders compared with one closing separator, so that C:\KIV4x is not inside C:\KIV4.
    STRING d = Trimmed(data) || "\\", c = Trimmed(FILENAME(compare)) || "\\";
    bool inside = c.Length() <= 1 || STRING::Compare(d.Left(c.Length()).Safe(), c.Safe()) == 0;
    Logit("SETUP::TakeOverKiv6 data %s old %s inside %d\n", d.Safe(), c.Safe(), inside);
    if (!inside) {
      if (v5)
        TakeOverFromV5(data, FILENAME(source));
      else
        TakeOverFromV3V4(data, FILENAME(source));
    }
  }
  SetRexxGlobalScbs();
}

void SETUP::TakeOverKiv5(const STRING& dataFolder, int answer, const STRING& kiv4Folder) {
  Logit("SETUP::TakeOverKiv5 %s %d %s\n", dataFolder.Safe(), answer, kiv4Folder.Safe());
  if (answer && kiv4Folder.HasText()) {
    FILENAME data(dataFolder), old(kiv4Folder);
    CopyFolder(old, "Options", old, "OptionsV4.bak");
    CopyFolder(old, "Options", data, "Options");
    CopyFolder(old, "Script", data, "Script");
    FILENAME options(data, "Options");
    CopyFile(FILENAME(old, "Colortable.cfg"), FILENAME(options, "Colortable.ini"));
    if (!CopyFile(FILENAME(old, "Options", "KIVHOSTS.INI"), FILENAME(options, "KivHosts.ini")))
      CopyFile(FILENAME(old, "PHONEBK"), FILENAME(options, "KIVHOSTS.INI"));
    RewritePathInFile(FILENAME(options, "standard.cfg"), "Path=\"", old, "%KIVFILES%");
    RewritePathInFile(FILENAME(options, "kivhosts.ini"), "script=\"", old, "%KIVFILES%");
  }
  SetRexxGlobalScbs();
}

void SETUP::TakeOverKiv4(int answer, const STRING& homePath, const STRING& targetFolder) {
  Logit("SETUP::TakeOverKiv4 %d %s %s\n", answer, homePath.Safe(), targetFolder.Safe());
  FILENAME home(homePath), target(targetFolder);
  // Copying a folder onto itself would truncate every file it holds.
  if (answer && home.HasText() && target.HasText() && home != target) {
    CopyFolder(home, "OPTIONS", target, "OPTIONS");
    CopyFolder(home, "SCRIPT", target, "SCRIPT");
    CopyFile(FILENAME(home, "PHONEBK"), FILENAME(target, "PHONEBK"));
  }
  SetRexxGlobalScbs();
}
