// Small folder trees and registry keys for the tests of the KIV hooks: trees written from and
// read back into maps of relative path to content, values of the test prefix's registry.
#pragma once

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testregistry.h"
#include "tests/support/testtext.h"

namespace kivtest {

typedef std::map<std::string, std::string> TREE;

inline void MakeDirs(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
}

inline void PutFile(const std::string& path, const std::string& content) {
  size_t cut = path.find_last_of('\\');
  if (cut != std::string::npos) MakeDirs(path.substr(0, cut));
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

inline std::string GetFile(const std::string& path) { return ReadFile(path, "<missing>"); }

// Every file below `folder` with its content; an empty folder appears as "name\" with no text.
inline void ReadTree(const std::string& folder, const std::string& prefix, TREE& tree) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  bool empty = true;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    empty = false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ReadTree(folder + "\\" + name, prefix + name + "\\", tree);
    else
      tree[prefix + name] = GetFile(folder + "\\" + name);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  if (empty && !prefix.empty()) tree[prefix] = "";
}

inline TREE Tree(const std::string& folder) {
  TREE tree;
  ReadTree(folder, "", tree);
  return tree;
}

inline void WriteTree(const std::string& folder, const TREE& tree) {
  MakeDirs(folder);
  for (const auto& entry : tree) {
    if (!entry.first.empty() && entry.first.back() == '\\')
      MakeDirs(folder + "\\" + entry.first.substr(0, entry.first.size() - 1));
    else
      PutFile(folder + "\\" + entry.first, entry.second);
  }
}

inline std::string Show(const TREE& tree) {
  std::string out;
  for (const auto& e : tree) out += "  " + e.first + " = [" + e.second + "]\n";
  return out;
}

// Registry values of the test prefix, written and read with the plain calls.
inline void SetText(HKEY root, const std::string& key, const char* name, const std::string& text) {
  HKEY h;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr))
    return;
  RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 (DWORD)text.size() + 1);
  RegCloseKey(h);
}

inline void MakeKey(HKEY root, const std::string& key) {
  HKEY h;
  if (!RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr))
    RegCloseKey(h);
}

// "<none>" when missing; a DWORD reads as "dword:N".
inline std::string GetValue(HKEY root, const std::string& key, const char* name) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h)) return "<none>";
  char buf[2048];
  DWORD type = 0, size = sizeof buf - 1;
  LONG rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  if (rc) return "<none>";
  if (type == REG_DWORD) return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(buf));
  buf[size] = 0;
  return std::string(buf);
}

inline void DeleteKey(HKEY root, const std::string& key) { SHDeleteKeyA(root, key.c_str()); }

const char kRexxKey[] = "Software\\Enterprise Alternatives\\REXX\\ExecOptions";

}  // namespace kivtest
