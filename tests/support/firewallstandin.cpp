#include "tests/support/firewallstandin.h"

#include <windows.h>

#include "tests/support/testfolders.h"

namespace {

const char* const kFirewallKeys[] = {
    "CLSID\\{304CE942-6E39-40D8-943A-B913C40C9CD4}\\InprocServer32",  // NetFwMgr
    "CLSID\\{EC9846B3-2762-4A6B-A214-6ACB603462D2}\\InprocServer32",  // NetFwAuthorizedApplication
};

std::string ClassDefault(const char* key) {
  char value[MAX_PATH + 1] = "";
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key, value, &size) != ERROR_SUCCESS) return std::string();
  return value;
}

bool SetClassDefault(const char* key, const std::string& value) {
  return RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), (DWORD)value.size()) == ERROR_SUCCESS;
}

}  // namespace

void FIREWALLSTANDIN::SetUp() {
  ASSERT_TRUE(Exists(Dll)) << Dll;
  for (int i = 0; i < 2; i++) {
    Saved[i] = ClassDefault(kFirewallKeys[i]);
    ASSERT_TRUE(SetClassDefault(kFirewallKeys[i], Dll)) << kFirewallKeys[i];
  }
}

void FIREWALLSTANDIN::TearDown() {
  // A class id that had no library before keeps the stand-in's: there is nothing to put back.
  for (int i = 0; i < 2; i++)
    if (!Saved[i].empty()) SetClassDefault(kFirewallKeys[i], Saved[i]);
}
