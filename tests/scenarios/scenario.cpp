#include "tests/scenarios/scenario.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/support/testtext.h"

namespace {

const char kUninstallBase[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The configuration every scenario starts from: the demo product under the scenario's tag.
std::vector<std::pair<std::string, std::string>> BaseConfig(const std::string& tag) {
  return {
      {"AppName", "Notely"},
      {"AppVersion", "1.2"},
      {"IniKey", tag},
      {"InstallPath", tag},
      {"WelcomeMsg", "This wizard installs Notely 1.2."},
      {"FinishMsg", "Notely is ready."},
      {"StartmenuName", tag},
      {"StartmenuOpts", tag + ";*notely.exe;;notely.exe:0|Read me;notely.exe;readme.txt|"
                              "Web;https://example.org/notely"},
      {"StartmenuUninstall", "1"},
      {"DesktopIcon", "2"},
      {"FileTypes", "." + Lower(tag) + ";" + tag + "Note=Notely note;notely.exe %1;notely.exe,0;{textedit}"},
      {"ProtectedFiles", "notely.ini"},
      {"UninstallIcon", "notely.exe"},
      {"Advertise", "advert.cfg"},
      {"DeleteAfterExtract", "install.tmp"},
      {"CopyToDest", "setup.exe|setupenglish.dll|setupgerman.dll"},
      // Only a record with a usable mail setting gives the removal its feedback page.
      {"UninstallEmail", "feedback@example.org;smtp.example.org"},
  };
}

std::string ConfigText(const std::string& tag, const std::vector<CONFIGLINE>& changes) {
  auto lines = BaseConfig(tag);
  for (const CONFIGLINE& change : changes) {
    auto same = [&](const std::pair<std::string, std::string>& l) { return l.first == change.Key; };
    auto it = std::find_if(lines.begin(), lines.end(), same);
    if (!change.Value) {
      if (it != lines.end()) lines.erase(it);
    } else if (it != lines.end()) {
      it->second = change.Value;
    } else {
      lines.emplace_back(change.Key, change.Value);
    }
  }
  std::string text = "// Scenario " + tag + "\r\n";
  for (const auto& line : lines) {
    std::string value;
    // Backslashes are escapes in the file.
    for (char c : line.second) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    text += line.first + "=" + value + "\r\n";
  }
  return text;
}

HMODULE LanguageLibrary(const std::string& language) {
  static std::map<std::string, HMODULE> loaded;
  HMODULE& module = loaded[language];
  if (!module) {
    std::string name = language == "GER" ? "setupgerman.dll" : "setupenglish.dll";
    module = LoadLibraryExA(PilotProgramPath(name.c_str()).c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE);
  }
  return module;
}

bool CopyInto(const std::string& from, const std::string& dir, const std::string& name) {
  bool ok = CopyFileA(from.c_str(), (dir + "\\" + name).c_str(), FALSE) != FALSE;
  EXPECT_TRUE(ok) << from;
  return ok;
}

}  // namespace

namespace {
// A removal ends in its copy in TEMP, which outlives the run that started it and holds the
// removal's lock of every "Notely" product meanwhile. A test program waits for the copies it
// started before it ends, so that the next program's removals do not find them running (the
// test runner does not wait for them).
class REMOVALSENDED : public ::testing::Environment {
  void TearDown() override { WaitForRemovalEnd("Notely"); }
};
::testing::Environment* const gRemovalsEnded = ::testing::AddGlobalTestEnvironment(new REMOVALSENDED);
}  // namespace

SCENARIO::SCENARIO(const std::string& tag, const std::vector<CONFIGLINE>& changes,
                   bool withConfig)
    : Tag(tag), Program("setup.exe") {
  // A scenario starts when no earlier removal still runs.
  WaitForRemovalEnd("Notely");
  std::string programFiles;
  RegText(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
          &programFiles);
  InstallDir = programFiles + "\\" + tag;
  GroupDir = ShellFolder(CSIDL_PROGRAMS) + "\\" + tag;
  Extension = "." + Lower(tag);
  Forget();

  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  Dist = std::string(cwd) + "\\dist_" + tag;
  RemoveTree(Dist);
  CreateDirectoryA(Dist.c_str(), nullptr);
  for (const char* name : {"setup.exe", "setupenglish.dll", "setupgerman.dll"})
    CopyInto(PilotProgramPath(name), Dist, name);
  std::string demo = PilotProgramPath("..\\demo\\dist\\");
  for (const char* name : {"setup.fil", "custom.fil", "LICENSE.TXT", "LIZENZ.TXT", "advert.cfg"})
    CopyInto(demo + name, Dist, name);
  if (withConfig) Configure(changes);
}

std::vector<CONFIGLINE> UnattendedKeys() {
  return {{"InstallSkipInstallType", "1"}, {"InstallLicenseAgree", "1"},
          {"InstallSkipLicense", "1"},     {"InstallSkipInstallDir", "1"},
          {"InstallSkipCopyComplete", "1"}, {"InstallProgramGroup", "1"},
          {"InstallDesktopIcon", "1"},     {"InstallSkipStartMenu", "1"},
          {"InstallSkipAdvertise", "1"},   {"NoFinalPopup", "1"}};
}

void SCENARIO::Configure(const std::vector<CONFIGLINE>& changes) {
  WriteFile(Dist + "\\setup.cfg", ConfigText(Tag, changes));
}

void SCENARIO::UseWindowsVersion(const char* version) {
  Program = std::string("setup_") + version + ".exe";
  CopyInto(Dist + "\\setup.exe", Dist, Program);
  HKEY key;
  std::string path = "Software\\Wine\\AppDefaults\\" + Program;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Version", 0, REG_SZ, (const BYTE*)version, (DWORD)strlen(version) + 1);
  RegCloseKey(key);
}

void SCENARIO::Forget() const {
  RegDeleteTree(HKEY_LOCAL_MACHINE, UninstallKey());
  RegDeleteTree(HKEY_CLASSES_ROOT, Extension);
  RegDeleteTree(HKEY_CLASSES_ROOT, Tag + "Note");
  RemoveTree(InstallDir);
  RemoveTree(GroupDir);
  RemoveTree(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\" + Tag);
  DeleteFileA((ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + Tag + ".lnk").c_str());
}

std::string SCENARIO::Command(const std::string& args) const {
  return "\"" + Dist + "\\" + Program + "\" -LANG " + Language + " \"/LOGIT:" + Dist +
         "\\setup.log\" " + args;
}

PILOTRUN SCENARIO::Run(const std::string& script, const std::string& args) const {
  PILOTRUN run = PilotRun(Command(args), script, 120000);
  // The shell window would outlive the test and hold its output open.
  FolderShown = run.ChildEnded && DirExists(GroupDir) && CloseFolderWindow(Tag, 5000);
  return run;
}

std::string SCENARIO::UninstallKey() const { return kUninstallBase + Tag; }

std::string SCENARIO::Text(int id) const {
  char buffer[4096];
  int n = LoadStringA(LanguageLibrary(Language), id, buffer, sizeof buffer);
  EXPECT_GT(n, 0) << "string " << id;
  return std::string(buffer, n > 0 ? n : 0);
}

std::string SCENARIO::ProductCaption() const { return Replaced(Text(2900), "OxLan", "Notely"); }

std::string SCENARIO::Heading(int id) const {
  return "wait \"" + ProductCaption() + "\" 30; expect 666 " + Prefix(Text(id)) + " 30; ";
}

std::string SCENARIO::Welcome(int typeControl) const {
  std::string script = Heading(2912);
  if (typeControl) script += "check " + std::to_string(typeControl) + "; ";
  return script + "click 149; ";
}

std::string SCENARIO::License() const { return Heading(2904) + "check 301; click 149; "; }

std::string SCENARIO::Directory(const std::string& folder) const {
  std::string script = Heading(2902);
  if (!folder.empty()) script += "settext 201 \"" + folder + "\"; ";
  return script + "click 149; ";
}

std::string SCENARIO::Copy() const {
  return Heading(2906) + "expect 201 " + Prefix(Text(2911)) + " 120; click 149; ";
}

std::string SCENARIO::Group(bool desktop) const {
  return Heading(2916) + (desktop ? "check 301; " : "uncheck 301; ") + "click 149; ";
}

std::string SCENARIO::Advertise() const { return Heading(2914) + "click 149; "; }

// The last page's Cancel is its Close button.
std::string SCENARIO::Finish() const { return Heading(2918) + "click 2; "; }

std::string SCENARIO::FinalBox() const {
  std::string text = Replaced(Text(2994), "$PROGRAM", "Notely");
  return "waitbox \"" + ProductCaption() + "\" 30; expect 65535 " + BoxPattern(text) + "; answer ok; ";
}

std::string SCENARIO::Cancel(int headingId) const {
  return Heading(headingId) + "click 2; answer no * 20; ";
}

std::string Prefix(const std::string& text, size_t limit) {
  size_t end = text.find_first_of("\r\n$*?\"");
  std::string head = text.substr(0, std::min(end == std::string::npos ? text.size() : end, limit));
  return "\"" + head + "*\"";
}

std::string BoxPattern(const std::string& text) {
  std::string pattern = Prefix(text, text.size());
  for (char& c : pattern)
    if (c == ' ') c = '?';
  return pattern;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool RegText(HKEY root, const std::string& key, const char* value, std::string* out) {
  char buffer[4096];
  DWORD size = sizeof buffer - 1, type = 0;
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  LONG rc = RegQueryValueExA(h, value, nullptr, &type, (BYTE*)buffer, &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS) return false;
  buffer[size] = 0;
  *out = buffer;
  return true;
}

int RegEntries(HKEY root, const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return -1;
  DWORD subkeys = 0, values = 0;
  RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(h);
  return (int)(subkeys + values);
}

void RegDeleteTree(HKEY root, const std::string& key) { SHDeleteKeyA(root, key.c_str()); }

namespace {

struct FOLDERWINDOW {
  std::string Name;
  HWND Found = nullptr;
};

BOOL CALLBACK FindFolderWindow(HWND window, LPARAM data) {
  FOLDERWINDOW* search = reinterpret_cast<FOLDERWINDOW*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char title[512] = "";
  GetWindowTextA(window, title, sizeof title);
  if (pid != GetCurrentProcessId() && IsWindowVisible(window) &&
      Lower(title).find(Lower(search->Name)) != std::string::npos) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool CloseFolderWindow(const std::string& name, DWORD waitMs) {
  FOLDERWINDOW search;
  search.Name = name;
  for (DWORD waited = 0; waited <= waitMs; waited += 100) {
    EnumWindows(FindFolderWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found) {
      PostMessageA(search.Found, WM_CLOSE, 0, 0);
      return true;
    }
    Sleep(100);
  }
  return false;
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, csidl, nullptr, 0, path);
  return path;
}

bool ReadShortcut(const std::string& path, std::string* target, std::string* arguments) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  bool ok = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 (void**)&link))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
      wchar_t wide[MAX_PATH];
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
      if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[MAX_PATH * 2] = "";
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        *target = text;
        text[0] = 0;
        link->GetArguments(text, sizeof text);
        *arguments = text;
        ok = true;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return ok;
}

void ExpectCompleted(const PILOTRUN& run, const std::string& what, DWORD exitCode) {
  EXPECT_TRUE(run.Started) << what;
  EXPECT_EQ(run.PilotExit, 0) << what << "\n" << run.Report;
  EXPECT_TRUE(run.ChildEnded) << what;
  EXPECT_EQ(run.ChildExit, exitCode) << what;
}

namespace {

struct WINDOWWATCH {
  std::vector<DWORD> Pids;
  std::string Found;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM data) {
  WINDOWWATCH* watch = reinterpret_cast<WINDOWWATCH*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (!IsWindowVisible(window) ||
      std::find(watch->Pids.begin(), watch->Pids.end(), pid) == watch->Pids.end())
    return TRUE;
  char title[256] = "", cls[128] = "";
  GetWindowTextA(window, title, sizeof title);
  GetClassNameA(window, cls, sizeof cls);
  watch->Found = std::string(cls) + " '" + title + "'";
  return FALSE;
}

// The process and every process it started, and those they started.
void AddDescendants(std::vector<DWORD>* pids) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  for (bool added = true; added;) {
    added = false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
      bool child = std::find(pids->begin(), pids->end(), entry.th32ParentProcessID) != pids->end();
      bool known = std::find(pids->begin(), pids->end(), entry.th32ProcessID) != pids->end();
      if (child && !known) {
        pids->push_back(entry.th32ProcessID);
        added = true;
      }
    }
  }
  CloseHandle(snapshot);
}

}  // namespace

WATCHEDRUN RunWatched(const std::string& commandLine, DWORD timeoutMs, const char* startDir) {
  WATCHEDRUN run;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::string line = commandLine;
  run.Started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, startDir,
                               &si, &pi) != FALSE;
  EXPECT_TRUE(run.Started) << commandLine;
  if (!run.Started) return run;
  CloseHandle(pi.hThread);
  WINDOWWATCH watch;
  watch.Pids.push_back(pi.dwProcessId);
  for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
    AddDescendants(&watch.Pids);
    if (run.Visible.empty()) {
      EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&watch));
      run.Visible = watch.Found;
    }
    if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
      run.Ended = true;
      GetExitCodeProcess(pi.hProcess, &run.Exit);
      break;
    }
  }
  if (!run.Ended) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  return run;
}

namespace {

bool SameText(std::string a, std::string b) { return Lower(a) == Lower(b); }

bool InList(const std::string& list, const std::string& item) {
  return ("|" + list + "|").find("|" + item + "|") != std::string::npos;
}

void ExpectShortcut(const std::string& path, const std::string& target, const std::string& args) {
  std::string t, a;
  ASSERT_TRUE(ReadShortcut(path, &t, &a)) << path;
  EXPECT_TRUE(SameText(t, target)) << path << ": " << t;
  EXPECT_EQ(a, args) << path;
}

}  // namespace

void ExpectInstalled(const SCENARIO& s, const std::string& dir, const char* version, bool group,
                     bool desktop) {
  for (const char* name : {"notely.exe", "readme.txt", "docs\\manual.txt", "notely.ini",
                           "sample.note", "notely-tool.bat", "welcome.note", "setup.exe",
                           "setupenglish.dll", "setupgerman.dll"})
    EXPECT_TRUE(FileExists(dir + "\\" + name)) << dir << "\\" << name;
  EXPECT_FALSE(FileExists(dir + "\\install.tmp")) << "DeleteAfterExtract";

  std::string key = s.UninstallKey(), v;
  struct Value {
    const char* name;
    std::string expected;
  } values[] = {
      {"DisplayName", s.Tag},
      {"DisplayVersion", version},
      {"Version", version},
      {"AppName", "Notely"},
      {"UninstallPath", dir},
      {"UninstallString", "\"" + dir + "\\Setup.exe\" -remove \"" + s.Tag + "\""},
      {"DisplayIcon", dir + "\\notely.exe"},
      {"UninstallProtect", "notely.ini"},
      {"UninstallRootClasses", s.Extension + "|" + s.Tag + "Note"},
  };
  for (const Value& value : values) {
    EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, key, value.name, &v) && v == value.expected)
        << value.name << ": " << v;
    v.clear();
  }
  ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, key, "UninstallFiles", &v));
  for (const char* entry : {"notely.exe", "docs/manual.txt", "notely.ini", "welcome.note"})
    EXPECT_TRUE(InList(v, entry)) << entry << " in " << v;

  EXPECT_TRUE(RegText(HKEY_CLASSES_ROOT, s.Extension, "", &v) && v == s.Tag + "Note") << v;
  // The program's path quoted: unquoted, Windows could start "C:\Program.exe".
  EXPECT_TRUE(RegText(HKEY_CLASSES_ROOT, s.Tag + "Note\\shell\\open\\command", "", &v) &&
              Lower(v) == Lower("\"" + dir + "\\notely.exe\" %1"))
      << v;

  if (group) {
    EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, key, "UninstallStartmenu", &v) && SameText(v, s.GroupDir))
        << v;
    ASSERT_TRUE(RegText(HKEY_LOCAL_MACHINE, key, "UninstallStartmenuFiles", &v));
    for (const std::string& name : {s.Tag, std::string("Read me"), std::string("Web")})
      EXPECT_TRUE(InList(v, name)) << name << " in " << v;
    ExpectShortcut(s.GroupDir + "\\" + s.Tag + ".lnk", dir + "\\notely.exe", "");
    ExpectShortcut(s.GroupDir + "\\Read me.lnk", dir + "\\notely.exe", "readme.txt");
    std::string uninstall = Replaced(s.Text(2998), "$PROGRAM", "Notely");
    ExpectShortcut(s.GroupDir + "\\" + uninstall + ".lnk", dir + "\\setup.exe", "-remove " + s.Tag);
    EXPECT_NE(ReadFile(s.GroupDir + "\\Web.URL").find("https://example.org/notely"), std::string::npos);
  }
  std::string onDesktop = ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + s.Tag + ".lnk";
  EXPECT_EQ(FileExists(onDesktop), desktop) << onDesktop;
  if (desktop) {
    ExpectShortcut(onDesktop, dir + "\\notely.exe", "");
    EXPECT_TRUE(RegText(HKEY_LOCAL_MACHINE, key, "UninstallDesktopFiles", &v) && v == s.Tag) << v;
  }
}

void ExpectRemoved(const SCENARIO& s) {
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, s.UninstallKey())) << "the record goes";
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, s.Extension)) << "the file type goes";
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, s.Tag + "Note"));
  EXPECT_FALSE(DirExists(s.GroupDir)) << "the program group goes";
  EXPECT_FALSE(FileExists(ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + s.Tag + ".lnk"))
      << "the desktop shortcut goes";
  for (const char* name : {"notely.exe", "readme.txt", "docs\\manual.txt", "welcome.note", "sample.note"})
    EXPECT_FALSE(FileExists(s.InstallDir + "\\" + name)) << name;
}

void WaitForRemovalEnd(const std::string& appName) {
  std::string name = "OxLan_Uninstall_" + appName;
  for (int i = 0; i < 300; i++) {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!m) return;
    CloseHandle(m);
    Sleep(100);
  }
  ADD_FAILURE() << "the removal of " << appName << " did not end";
}

std::string PendingDeletions() {
  // The value is a list of texts, each ended by a zero, read whole; the zeros become "|".
  static char buffer[1 << 20];
  DWORD size = sizeof buffer - 2, type = 0;
  HKEY key;
  std::string all;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, (BYTE*)buffer, &size) ==
        ERROR_SUCCESS)
      all.assign(buffer, size);
    RegCloseKey(key);
  }
  for (char& c : all) c = c ? (char)tolower((unsigned char)c) : '|';
  return all;
}

namespace {

// Every file below `dir` by its name relative to `top`, and every folder into `folders`.
void ListTree(const std::string& top, const std::string& rel, std::vector<std::string>* files,
              std::vector<std::string>* folders) {
  WIN32_FIND_DATAA entry;
  std::string dir = rel.empty() ? top : top + "\\" + rel;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  for (BOOL ok = find != INVALID_HANDLE_VALUE; ok; ok = FindNextFileA(find, &entry)) {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = rel.empty() ? name : rel + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      folders->push_back(Lower(path));
      ListTree(top, path, files, folders);
    } else {
      files->push_back(Lower(path));
    }
  }
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

}  // namespace

void ExpectLeftOnly(const SCENARIO& s, const std::vector<std::string>& kept) {
  if (kept.empty()) {
    EXPECT_FALSE(DirExists(s.InstallDir)) << s.InstallDir << " stays";
  } else {
    std::vector<std::string> files, folders, expected;
    ListTree(s.InstallDir, "", &files, &folders);
    for (const std::string& name : kept) expected.push_back(Lower(name));
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    std::string left;
    for (const std::string& f : files) left += f + " ";
    EXPECT_EQ(files, expected) << "left in " << s.InstallDir << ": " << left;
    for (const std::string& folder : folders) {
      bool holdsKept = std::any_of(expected.begin(), expected.end(), [&](const std::string& f) {
        return f.compare(0, folder.size() + 1, folder + "\\") == 0;
      });
      EXPECT_TRUE(holdsKept) << "the emptied folder " << folder << " stays";
    }
  }
  std::string pending = PendingDeletions(), dir = Lower(s.InstallDir);
  for (const char* end : {"|", "\\"})
    EXPECT_EQ(pending.find(dir + end), std::string::npos) << "waits for a restart: " << pending;
}

namespace {
// Where entry `index`'s data begins in `zip` (walking the local headers from the start), and
// its compressed size; false past the last entry.
bool EntryData(const std::string& zip, int index, size_t* data, size_t* size) {
  auto u16 = [&](size_t at) { return (size_t)(unsigned char)zip[at] | (size_t)(unsigned char)zip[at + 1] << 8; };
  size_t at = 0;
  for (int i = 0;; i++) {
    if (at + 30 > zip.size() || zip.compare(at, 4, std::string("PK\x03\x04", 4)) != 0) return false;
    *size = u16(18) | u16(20) << 16;
    *data = at + 30 + u16(26) + u16(28);
    if (i == index) return true;
    at = *data + *size;
  }
}
}  // namespace

std::string FlippedDataByte(std::string zip) {
  size_t best = 0, bestSize = 0, data = 0, size = 0;
  for (int i = 0; EntryData(zip, i, &data, &size); i++)
    if (size > bestSize) best = data, bestSize = size;
  if (bestSize) zip[best + bestSize / 2] ^= 0x5A;
  return zip;
}
