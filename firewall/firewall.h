// FIREWALL: puts programs on the Windows Firewall exception list and takes them off again,
// through the firewall's COM interfaces; one object serves one registration or removal step.
#pragma once

#include <windows.h>

struct INetFwProfile;

class FIREWALL {
 public:
  // Never fails outwardly: without a current profile every operation returns at once.
  FIREWALL();
  ~FIREWALL();
  FIREWALL(const FIREWALL&) = delete;
  FIREWALL& operator=(const FIREWALL&) = delete;

  // 0 with `enabled` set when the lookup worked (absent counts as not enabled), 1 when the
  // object is not up, else the failing HRESULT. Paths and names are code page 1252 text.
  HRESULT IsAppEnabled(const char* appname, bool* enabled);
  // True when the program is on the list afterwards; already listed and enabled counts.
  bool AddApplication(const char* appname, const char* friendlyname);
  // True when no enabled entry is left; absent or disabled entries are left alone.
  bool RemoveApplication(const char* appname);

  bool boolUpAndRunning;
  INetFwProfile* Profile;
};
