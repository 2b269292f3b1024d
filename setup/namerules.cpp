#include "setup/namerules.h"

#include <cstring>

namespace {

// Keys of the classes root that the system and every other program rely on. A product that
// named one of them would take it over at installation and delete it at removal.
const char* const kSystemKeys[] = {
    "*", "AllFilesystemObjects", "AppID", "Applications", "CLSID", "Component Categories",
    "CompressedFolder", "DesktopBackground", "Directory", "DirectShow", "Drive", "Folder",
    "Installer", "Interface", "InternetShortcut", "Local Settings", "MIME", "Media Type",
    "Network", "PROTOCOLS", "Printers", "SystemFileAssociations", "TypeLib", "Unknown",
    "Wow6432Node", "batfile", "cmdfile", "comfile", "dllfile", "exefile", "file", "ftp",
    "htmlfile", "http", "https", "inffile", "inifile", "jsfile", "lnkfile", "mailto",
    "Msi.Package", "piffile", "regfile", "scrfile", "sysfile", "txtfile", "vbsfile",
    // Extensions whose takeover would stop programs, shortcuts or scripts from starting.
    ".bat", ".cmd", ".com", ".cpl", ".dll", ".exe", ".lnk", ".msi", ".pif", ".reg", ".scr",
    ".sys", ".url", ".vbs", ".js",
};

bool IsControl(char c) { return (unsigned char)c < 0x20 || c == 0x7F; }

// Characters no file or key name of ours may contain: separators, the drive colon, wildcards,
// quotes and the other characters that file names cannot hold.
bool IsForbidden(char c) { return IsControl(c) || strchr("\\/:*?\"<>|", c) != nullptr; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "CON", "nul.txt", "COM1 .log": the base name before the first "." with trailing spaces
// removed names a device in every folder.
bool IsDeviceName(const char* component, int length) {
  int base = 0;
  while (base < length && component[base] != '.') base++;
  while (base > 0 && component[base - 1] == ' ') base--;
  char name[8];
  if (base < 3 || base > 7) return false;
  for (int i = 0; i < base; i++) {
    char c = component[i];
    name[i] = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
  }
  name[base] = 0;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices)
    if (strcmp(name, device) == 0) return true;
  return base == 4 && (strncmp(name, "COM", 3) == 0 || strncmp(name, "LPT", 3) == 0) &&
         name[3] >= '1' && name[3] <= '9';
}

// One component of a path: not empty, not made of dots and spaces only (".", "..", "..."),
// no forbidden character and no device name.
bool IsComponent(const char* component, int length) {
  if (length <= 0) return false;
  bool onlyDots = true;
  for (int i = 0; i < length; i++) {
    if (IsForbidden(component[i])) return false;
    if (component[i] != '.' && component[i] != ' ') onlyDots = false;
  }
  return !onlyDots && !IsDeviceName(component, length);
}

// Every component of `text` between separators passes IsComponent.
bool AreComponents(const char* text, int length) {
  int start = 0;
  for (int i = 0; i <= length; i++) {
    if (i < length && !IsSeparator(text[i])) continue;
    if (!IsComponent(text + start, i - start)) return false;
    start = i + 1;
  }
  return true;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The path with "/" as "\" and without trailing separators (a drive root keeps its "\").
STRING Plain(const STRING& path) {
  STRING text(path);
  text.MakeNotNull();
  text.Replace("/", "\\");
  while (text.Length() > 0 && text.At(text.Length() - 1) == '\\') text.Truncate(text.Length() - 1);
  return text;
}

// Length of the root part of a plain absolute path: 2 for "C:", the end of the share for
// "\\server\share"; 0 when the path has no such root.
int RootLength(const STRING& plain) {
  int n = plain.Length();
  if (n >= 2 && IsDriveLetter(plain.At(0)) && plain.At(1) == ':') return (n == 2 || plain.At(2) == '\\') ? 2 : 0;
  if (n < 5 || plain.At(0) != '\\' || plain.At(1) != '\\') return 0;
  int server = 2;
  while (server < n && plain.At(server) != '\\') server++;
  if (server == 2 || server >= n) return 0;
  int share = server + 1;
  while (share < n && plain.At(share) != '\\') share++;
  if (share == server + 1) return 0;
  if (!IsComponent(plain.Ptr(2), server - 2) || !IsComponent(plain.Ptr(server + 1), share - server - 1))
    return 0;
  return share;
}

}  // namespace

bool NAMERULES::IsSystemKey(const STRING& name) {
  if (name.IsEmpty()) return false;
  for (const char* key : kSystemKeys)
    if (STRING::Compare(name.Text(), key) == 0) return true;
  return false;
}

bool NAMERULES::IsExtension(const STRING& name) {
  if (name.Length() < 2 || name.At(0) != '.') return false;
  for (int i = 1; i < name.Length(); i++)
    if (IsForbidden(name.At(i))) return false;
  return !IsSystemKey(name);
}

bool NAMERULES::IsClassName(const STRING& name) {
  if (name.IsEmpty() || name.At(0) == '.') return false;
  for (int i = 0; i < name.Length(); i++)
    if (IsForbidden(name.At(i))) return false;
  return !IsSystemKey(name);
}

bool NAMERULES::IsInsideName(const STRING& name) {
  if (name.IsEmpty()) return false;
  return AreComponents(name.Text(), name.Length());
}

STRING NAMERULES::JoinInside(const STRING& folder, const STRING& name) {
  if (!IsInsideName(name)) return STRING();
  STRING joined = Plain(folder);
  joined.Append("\\");
  STRING inner(name);
  inner.Replace("/", "\\");
  joined.Append(inner);
  return joined;
}

bool NAMERULES::IsAbsoluteFolder(const STRING& path) {
  STRING plain = Plain(path);
  int root = RootLength(plain);
  if (root == 0) return false;
  if (root == plain.Length()) return true;
  return AreComponents(plain.Ptr(root + 1), plain.Length() - root - 1);
}

bool NAMERULES::IsDriveRoot(const STRING& path) {
  STRING plain = Plain(path);
  int root = RootLength(plain);
  return root > 0 && root == plain.Length();
}

bool NAMERULES::IsSameOrBelow(const STRING& path, const STRING& folder) {
  STRING inner = Plain(path), outer = Plain(folder);
  if (outer.IsEmpty() || inner.Length() < outer.Length()) return false;
  if (!(inner.Left(outer.Length()) == outer)) return false;
  return inner.Length() == outer.Length() || inner.At(outer.Length()) == '\\';
}

bool NAMERULES::IsBelow(const STRING& path, const STRING& folder) {
  return IsSameOrBelow(path, folder) && Plain(path).Length() > Plain(folder).Length();
}

bool NAMERULES::IsProductFolder(const STRING& path, const STRINGARRAY& windows,
                                const STRINGARRAY& shellFolders) {
  if (!IsAbsoluteFolder(path) || IsDriveRoot(path)) return false;
  for (int i = 0; i < windows.Count(); i++)
    if (IsSameOrBelow(path, *windows.GetItem(i))) return false;
  for (int i = 0; i < shellFolders.Count(); i++)
    if (IsSameOrBelow(*shellFolders.GetItem(i), path)) return false;
  return true;
}

bool NAMERULES::IsGroupFolder(const STRING& path, const STRINGARRAY& programFolders) {
  if (!IsAbsoluteFolder(path)) return false;
  for (int i = 0; i < programFolders.Count(); i++)
    if (IsBelow(path, *programFolders.GetItem(i))) return true;
  return false;
}
