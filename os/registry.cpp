#include "os/registry.h"

#include <shlwapi.h>

#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"

namespace {
const char* NameOf(const char* valueName) { return valueName ? valueName : "<NULL>"; }
}  // namespace

REGISTRY::REGISTRY(const char* application, const char* baseKey, INT_PTR user)
    : hKey(nullptr), Root(nullptr) {
  const char* app = application;
  ASSERT_TEXT(!app || app[0] != '<', "app[0]!='<'", "%s", app);
  HKEY root = user == 0 ? HKEY_LOCAL_MACHINE : user == 1 ? HKEY_CURRENT_USER : (HKEY)user;
  if (!Open(root, baseKey, application, REGMODE_CREATE))
    LogitAt(2, "REGISTRY::Constructor failed for app=%s, basekey=%s, user=%d\n", NameOf(app),
            NameOf(baseKey), (int)user);
}

REGISTRY::REGISTRY(HKEY root, const char* baseKey, const char* name, int mode)
    : hKey(nullptr), Root(nullptr) {
  Open(root, baseKey, name, mode);
}

REGISTRY::~REGISTRY() {
  Close();
  KeyPath.Clear();
}

STRING REGISTRY::JoinKey(const char* baseKey, const char* name) {
  STRING key(baseKey ? baseKey : "");
  if (!name) return key;
  if (key.StrLen > 0 && key.Buffer[key.StrLen - 1] != '\\') key.Append('\\');
  while (*name == '\\') name++;
  key.Append(name);
  key.Trim('R', "\\");
  return key;
}

bool REGISTRY::Open(HKEY root, const char* baseKey, const char* name, int mode) {
  Close();
  STRING path = JoinKey(baseKey, name);
  LONG rc;
  HKEY key = nullptr;
  switch (mode) {
    case REGMODE_READ:
      rc = RegOpenKeyExA(root, path.Buffer, 0, KEY_READ, &key);
      break;
    case REGMODE_READ64:
      rc = RegOpenKeyExA(root, path.Buffer, 0, KEY_READ | KEY_WOW64_64KEY, &key);
      break;
    case REGMODE_WRITE:
      rc = RegOpenKeyExA(root, path.Buffer, 0, KEY_WRITE, &key);
      break;
    case REGMODE_CREATE:
      rc = RegCreateKeyExA(root, path.Buffer, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr);
      break;
    default:
      ASSERT_TEXT(false, "FALSE", "mode= %d", mode);
      return false;
  }
  LogitAt(2, "REGISTRY::Open key=%s, mode=%d, error=%d\n", path.Safe(), mode, (int)rc);
  if (rc != ERROR_SUCCESS) return false;
  hKey = key;
  Root = root;
  KeyPath = path;
  return true;
}

void REGISTRY::Close() {
  if (hKey) RegCloseKey(hKey);
  hKey = nullptr;
}

bool REGISTRY::Write(const char* valueName, const char* text) {
  LONG rc = ERROR_INVALID_PARAMETER;
  if (text && hKey)
    rc = RegSetValueExA(hKey, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        (DWORD)strlen(text) + 1);
  else if (!hKey)
    rc = ERROR_INVALID_HANDLE;
  LogitAt(2, "REGISTRY::Write String value= %s; data=%s, error=%08x\n", NameOf(valueName),
          NameOf(text), (unsigned)rc);
  return rc == ERROR_SUCCESS;
}

bool REGISTRY::Write(const char* valueName, const void* data, int length) {
  LONG rc = ERROR_INVALID_PARAMETER;
  if (!hKey)
    rc = ERROR_INVALID_HANDLE;
  else if (length >= 0 && (data || length == 0))
    rc = RegSetValueExA(hKey, valueName, 0, REG_BINARY, static_cast<const BYTE*>(data),
                        (DWORD)length);
  LogitAt(2, "REGISTRY::Write binary value= %s, error=%08x\n", NameOf(valueName), (unsigned)rc);
  return rc == ERROR_SUCCESS;
}

bool REGISTRY::Write(const char* valueName, DWORD number) {
  LONG rc = hKey ? RegSetValueExA(hKey, valueName, 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&number), sizeof number)
                 : ERROR_INVALID_HANDLE;
  LogitAt(2, "REGISTRY::Write DWORD value= %s; data=%ld, error=%08x\n", NameOf(valueName),
          (long)number, (unsigned)rc);
  return rc == ERROR_SUCCESS;
}

bool REGISTRY::Read(const char* valueName, STRING& out) {
  DWORD capacity = 1024;
  char* buffer = static_cast<char*>(calloc(capacity, 1));
  DWORD type = 0, size = capacity;
  LONG rc = ERROR_INVALID_HANDLE;
  if (hKey && buffer) {
    rc = RegQueryValueExA(hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // The value may grow between the calls: ask again with what was reported each time.
    while (rc == ERROR_MORE_DATA) {
      free(buffer);
      capacity = size;
      buffer = static_cast<char*>(calloc(capacity ? capacity : 1, 1));
      if (!buffer) break;
      rc = RegQueryValueExA(hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                            &size);
    }
  }
  if (!buffer) rc = ERROR_NOT_ENOUGH_MEMORY;
  bool ok = rc == ERROR_SUCCESS;
  if (ok) {
    if (type == REG_SZ)
      while (size > 1 && buffer[size - 1] == 0) size--;
    out = STRING(buffer, (int)size, 96);
  }
  free(buffer);
  LogitAt(2, "REGISTRY::Read key=%s, ok=%d, error=%d\n", NameOf(valueName), ok, (int)rc);
  return ok;
}

bool REGISTRY::ReadText(const char* valueName, STRING& out) {
  STRING value;
  if (!Read(valueName, value)) return false;
  out = STRING(value.Safe());
  return true;
}

bool REGISTRY::Read(const char* valueName, void* buffer, DWORD* size) {
  LONG rc = ERROR_INVALID_PARAMETER;
  if (!hKey) {
    rc = ERROR_INVALID_HANDLE;
  } else if (size) {
    DWORD capacity = buffer ? *size : 0;
    DWORD got = capacity;
    rc = RegQueryValueExA(hKey, valueName, nullptr, nullptr, static_cast<BYTE*>(buffer), &got);
    if (rc == ERROR_SUCCESS) {
      *size = got;
      if (buffer && got < capacity) static_cast<char*>(buffer)[got] = 0;
    }
  }
  LogitAt(2, "REGISTRY::Read key=%s, ok=%d, error=%d\n", NameOf(valueName), rc == ERROR_SUCCESS,
          (int)rc);
  return rc == ERROR_SUCCESS;
}

bool REGISTRY::DeleteValue(const char* valueName) {
  LONG rc = hKey ? RegDeleteValueA(hKey, valueName) : ERROR_INVALID_HANDLE;
  LogitAt(2, "REGISTRY::delete value= %s, error=%d\n", NameOf(valueName), (int)rc);
  return rc == ERROR_SUCCESS;
}

// An empty subkey name would make the platform delete the open key itself.
bool REGISTRY::DeleteKey(const char* subkey, bool recursive) {
  LONG rc = ERROR_INVALID_PARAMETER;
  if (!hKey)
    rc = ERROR_INVALID_HANDLE;
  else if (subkey && *subkey)
    rc = recursive ? (LONG)SHDeleteKeyA(hKey, subkey) : RegDeleteKeyA(hKey, subkey);
  LogitAt(2, "REGISTRY::delete key= %s, error=%d\n", NameOf(subkey), (int)rc);
  return rc == ERROR_SUCCESS;
}
