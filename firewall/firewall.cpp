#include "firewall/firewall.h"

#include <netfw.h>
#include <oleauto.h>

#include "frame/oxlan.h"
#include "os/osys.h"

namespace {

// The firewall manager and the authorised-application record, as the platform registers them.
const CLSID kClsidNetFwMgr = {0x304ce942, 0x6e39, 0x40d8, {0x94, 0x3a, 0xb9, 0x13, 0xc4, 0x0c, 0x9c, 0xd4}};
const CLSID kClsidNetFwAuthorizedApplication = {
    0xec9846b3, 0x2762, 0x4a6b, {0xa2, 0x14, 0x6a, 0xcb, 0x60, 0x34, 0x62, 0xd2}};

// Code page 1252 text as a BSTR; null when there is no text or no memory.
BSTR ToBstr(const char* text) {
  if (!text) return nullptr;
  int n = MultiByteToWideChar(1252, 0, text, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  BSTR out = SysAllocStringLen(nullptr, (UINT)(n - 1));
  if (!out) return nullptr;
  MultiByteToWideChar(1252, 0, text, -1, out, n);
  return out;
}

template <class T>
void ReleaseIf(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

const char* Safe(const char* text) { return text ? text : "<NULL>"; }

}  // namespace

FIREWALL::FIREWALL() : boolUpAndRunning(false), Profile(nullptr) {
  Logit("FIREWALL::Constructor()\n");
  if (OSYS::GetOSType() < 3) {
    Logit("FIREWALL::Constructor() WinOS < WinXP detected, constructor aborted\n");
    return;
  }
  // Left initialised on purpose: the thread's other COM users rely on it.
  CoInitialize(nullptr);
  INetFwMgr* manager = nullptr;
  INetFwPolicy* policy = nullptr;
  HRESULT hr = CoCreateInstance(kClsidNetFwMgr, nullptr, CLSCTX_INPROC_SERVER, __uuidof(INetFwMgr),
                                reinterpret_cast<void**>(&manager));
  if (FAILED(hr) || !manager) {
    Logit("FIREWALL::Constructor() CoCreateInstance failed: 0x%08lx\n", (unsigned long)hr);
  } else {
    hr = manager->get_LocalPolicy(&policy);
    if (FAILED(hr) || !policy) {
      Logit("FIREWALL::Constructor() get_LocalPolicy failed: 0x%08lx\n", (unsigned long)hr);
    } else {
      hr = policy->get_CurrentProfile(&Profile);
      if (FAILED(hr) || !Profile) {
        Logit("FIREWALL::Constructor() get_CurrentProfile failed: 0x%08lx\n", (unsigned long)hr);
        Profile = nullptr;
      } else {
        boolUpAndRunning = true;
      }
    }
  }
  ReleaseIf(policy);
  ReleaseIf(manager);
  Logit("FIREWALL::~Constructor()\n");
}

FIREWALL::~FIREWALL() {
  Logit("FIREWALL::Destructor()\n");
  ReleaseIf(Profile);
  Logit("FIREWALL::~Destructor()\n");
}

HRESULT FIREWALL::IsAppEnabled(const char* appname, bool* enabled) {
  Logit("FIREWALL::IsAppEnabled() appname=%s\n", Safe(appname));
  ASSERT(this->boolUpAndRunning);
  ASSERT(appname);
  if (!boolUpAndRunning) return 1;
  bool isEnabled = false;
  if (enabled) *enabled = false;
  INetFwAuthorizedApplications* apps = nullptr;
  INetFwAuthorizedApplication* app = nullptr;
  BSTR name = nullptr;
  HRESULT hr = Profile->get_AuthorizedApplications(&apps);
  if (FAILED(hr)) {
    Logit("FIREWALL::IsAppEnabled() get_AuthorizedApplications failed: 0x%08lx\n", (unsigned long)hr);
    return hr;
  }
  name = ToBstr(appname);
  if (!name) {
    hr = E_OUTOFMEMORY;
    Logit("FIREWALL::IsAppEnabled() SysAllocString failed: 0x%08lx\n", (unsigned long)hr);
    ReleaseIf(apps);
    return hr;
  }
  hr = apps->Item(name, &app);
  if (FAILED(hr) || !app) {
    Logit("FIREWALL::IsAppEnabled() Application is not in exception list\n");
    hr = S_OK;
  } else {
    Logit("FIREWALL::IsAppEnabled() Application is in exception list\n");
    VARIANT_BOOL value = VARIANT_FALSE;
    hr = app->get_Enabled(&value);
    if (FAILED(hr)) {
      Logit("FIREWALL::IsAppEnabled() get_Enabled failed: 0x%08lx\n", (unsigned long)hr);
    } else {
      isEnabled = value != VARIANT_FALSE;
      Logit(isEnabled ? "FIREWALL::IsAppEnabled() Application is enabled\n"
                      : "FIREWALL::IsAppEnabled() Application is disabled\n");
    }
  }
  SysFreeString(name);
  ReleaseIf(app);
  ReleaseIf(apps);
  if (enabled) *enabled = isEnabled;
  Logit("FIREWALL::~IsAppEnabled(), isenabled=%d", isEnabled ? 1 : 0);
  return hr;
}

bool FIREWALL::AddApplication(const char* appname, const char* friendlyname) {
  Logit("FIREWALL::AddApplication() appname=%s\n", Safe(appname));
  ASSERT(this->boolUpAndRunning);
  ASSERT(appname);
  ASSERT(friendlyname);
  if (!boolUpAndRunning) return false;
  bool enabled = false;
  HRESULT hr = IsAppEnabled(appname, &enabled);
  if (hr != S_OK) {
    Logit("FIREWALL::AddApplication() failed: 0x%08lx\n", (unsigned long)hr);
    return false;
  }
  if (enabled) {
    Logit("FIREWALL::AddApplication() Application is already added\n");
    return true;
  }
  INetFwAuthorizedApplications* apps = nullptr;
  INetFwAuthorizedApplication* app = nullptr;
  BSTR image = nullptr;
  BSTR name = nullptr;
  hr = Profile->get_AuthorizedApplications(&apps);
  if (FAILED(hr)) {
    Logit("FIREWALL::AddApplication() get_AuthorizedApplications failed: 0x%08lx\n", (unsigned long)hr);
  } else {
    hr = CoCreateInstance(kClsidNetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                          __uuidof(INetFwAuthorizedApplication), reinterpret_cast<void**>(&app));
    if (FAILED(hr)) {
      Logit("FIREWALL::AddApplication() CoCreateInstance failed: 0x%08lx\n", (unsigned long)hr);
    } else if (!(image = ToBstr(appname))) {
      hr = E_OUTOFMEMORY;
      Logit("FIREWALL::AddApplication() SysAllocString failed: 0x%08lx\n", (unsigned long)hr);
    } else if (FAILED(hr = app->put_ProcessImageFileName(image))) {
      Logit("FIREWALL::AddApplication() put_ProcessImageFileName failed: 0x%08lx\n", (unsigned long)hr);
    } else if (!(name = ToBstr(friendlyname))) {
      hr = E_OUTOFMEMORY;
      Logit("FIREWALL::AddApplication() SysAllocString failed: 0x%08lx\n", (unsigned long)hr);
    } else if (FAILED(hr = app->put_Name(name))) {
      Logit("FIREWALL::AddApplication() put_Name failed: 0x%08lx\n", (unsigned long)hr);
    } else if (FAILED(hr = apps->Add(app))) {
      Logit("FIREWALL::AddApplication() Add failed: 0x%08lx\n", (unsigned long)hr);
    } else {
      Logit("FIREWALL::AddApplication() Application %s is now added to the firewall\n", appname);
    }
  }
  SysFreeString(name);
  SysFreeString(image);
  ReleaseIf(app);
  ReleaseIf(apps);
  Logit("FIREWALL::~AddApplication()\n");
  return hr == S_OK;
}

bool FIREWALL::RemoveApplication(const char* appname) {
  Logit("FIREWALL::RemoveApplication() appname=%s\n", Safe(appname));
  ASSERT(this->boolUpAndRunning);
  ASSERT(appname);
  if (!boolUpAndRunning) return false;
  bool enabled = false;
  HRESULT hr = IsAppEnabled(appname, &enabled);
  if (hr != S_OK) {
    Logit("FIREWALL::RemoveApplication() failed: 0x%08lx\n", (unsigned long)hr);
    return false;
  }
  if (!enabled) {
    Logit("FIREWALL::RemoveApplication() Application not found or disabled, not removed\n");
    return true;
  }
  INetFwAuthorizedApplications* apps = nullptr;
  BSTR image = nullptr;
  hr = Profile->get_AuthorizedApplications(&apps);
  if (FAILED(hr)) {
    Logit("FIREWALL::RemoveApplication() get_AuthorizedApplications failed: 0x%08lx\n",
          (unsigned long)hr);
  } else if (!(image = ToBstr(appname))) {
    hr = E_OUTOFMEMORY;
    Logit("FIREWALL::RemoveApplication() SysAllocString failed: 0x%08lx\n", (unsigned long)hr);
  } else if (FAILED(hr = apps->Remove(image))) {
    Logit("FIREWALL::RemoveApplication() Remove failed: 0x%08lx\n", (unsigned long)hr);
  } else {
    Logit("FIREWALL::RemoveApplication() Application %s is now removed from the firewall\n", appname);
  }
  SysFreeString(image);
  ReleaseIf(apps);
  Logit("FIREWALL::~RemoveApplication()\n");
  return hr == S_OK;
}
