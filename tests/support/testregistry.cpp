#include "tests/support/testregistry.h"

bool KeyExists(HKEY root, const std::string& key) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

std::string RegistryText(HKEY root, const std::string& key, const char* name, const std::string& noKey,
                         const std::string& noValue) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return noKey;
  char value[2048] = "";
  DWORD size = sizeof value - 1;
  LONG rc = RegQueryValueExA(k, name, nullptr, nullptr, (BYTE*)value, &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(value) : noValue;
}
