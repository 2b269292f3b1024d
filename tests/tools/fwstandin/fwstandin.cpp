// A stand-in for the Windows Firewall objects, registered by the tests in their own prefix only:
// it keeps the exception list in a text file that the tests read and write, records every call,
// and fails any call with a chosen HRESULT.
//   OXLAN_FWSTANDIN_LIST   the list: one entry a line, "1" or "0" (enabled), tab, path, tab, name (UTF-8)
//   OXLAN_FWSTANDIN_CALLS  appended with the name of every call made (optional)
//   OXLAN_FWSTANDIN_FAIL   "call=0x80070005,call=..." makes those calls fail with that HRESULT
#include <windows.h>
#include <netfw.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const CLSID kClsidMgr = {0x304ce942, 0x6e39, 0x40d8, {0x94, 0x3a, 0xb9, 0x13, 0xc4, 0x0c, 0x9c, 0xd4}};
const CLSID kClsidApp = {0xec9846b3, 0x2762, 0x4a6b, {0xa2, 0x14, 0x6a, 0xcb, 0x60, 0x34, 0x62, 0xd2}};

LONG gObjects = 0;

std::string Env(const char* name) {
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

// Records the call and returns the HRESULT it is told to fail with, or S_OK.
HRESULT Call(const char* name) {
  std::string calls = Env("OXLAN_FWSTANDIN_CALLS");
  if (!calls.empty()) {
    FILE* f = fopen(calls.c_str(), "ab");
    if (f) {
      fprintf(f, "%s\n", name);
      fclose(f);
    }
  }
  std::string fail = "," + Env("OXLAN_FWSTANDIN_FAIL");
  std::string key = std::string(",") + name + "=";
  size_t at = fail.find(key);
  if (at == std::string::npos) return S_OK;
  return (HRESULT)strtoul(fail.c_str() + at + key.size(), nullptr, 0);
}

std::string Utf8(const wchar_t* text) {
  if (!text) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], n);
  return out;
}

struct ENTRY {
  bool Enabled = true;
  std::wstring Path, Name;
};

std::vector<ENTRY> LoadList() {
  std::vector<ENTRY> list;
  FILE* f = fopen(Env("OXLAN_FWSTANDIN_LIST").c_str(), "rb");
  if (!f) return list;
  char line[4096];
  while (fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t t1 = s.find('\t'), t2 = t1 == std::string::npos ? t1 : s.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    ENTRY e;
    e.Enabled = s.substr(0, t1) != "0";
    e.Path = Wide(s.substr(t1 + 1, t2 - t1 - 1));
    e.Name = Wide(s.substr(t2 + 1));
    list.push_back(e);
  }
  fclose(f);
  return list;
}

void SaveList(const std::vector<ENTRY>& list) {
  FILE* f = fopen(Env("OXLAN_FWSTANDIN_LIST").c_str(), "wb");
  if (!f) return;
  for (const ENTRY& e : list)
    fprintf(f, "%d\t%s\t%s\n", e.Enabled ? 1 : 0, Utf8(e.Path.c_str()).c_str(), Utf8(e.Name.c_str()).c_str());
  fclose(f);
}

int Find(const std::vector<ENTRY>& list, const wchar_t* path) {
  for (size_t i = 0; i < list.size(); i++)
    if (path && _wcsicmp(list[i].Path.c_str(), path) == 0) return (int)i;
  return -1;
}

// A method the code under test has no business calling: recorded, and refused.
#define UNEXPECTED(sig)                   \
  HRESULT STDMETHODCALLTYPE sig override { \
    Call("unexpected:" #sig);             \
    return E_NOTIMPL;                     \
  }

// Reference counting, QueryInterface and the dispatch methods nobody here calls.
template <class I>
class OBJECT : public I {
 public:
  OBJECT() { InterlockedIncrement(&gObjects); }
  virtual ~OBJECT() { InterlockedDecrement(&gObjects); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(I)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return (ULONG)n;
  }
  UNEXPECTED(GetTypeInfoCount(UINT*))
  UNEXPECTED(GetTypeInfo(UINT, LCID, ITypeInfo**))
  UNEXPECTED(GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*))
  UNEXPECTED(Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))

 private:
  LONG refs = 1;
};

BSTR Copy(const std::wstring& s) { return SysAllocStringLen(s.c_str(), (UINT)s.size()); }

class APP : public OBJECT<INetFwAuthorizedApplication> {
 public:
  ENTRY Data;
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
    HRESULT hr = Call("get_Name");
    if (FAILED(hr)) return hr;
    *name = Copy(Data.Name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR name) override {
    HRESULT hr = Call("put_Name");
    if (FAILED(hr)) return hr;
    Data.Name = name ? name : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ProcessImageFileName(BSTR* path) override {
    HRESULT hr = Call("get_ProcessImageFileName");
    if (FAILED(hr)) return hr;
    *path = Copy(Data.Path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_ProcessImageFileName(BSTR path) override {
    HRESULT hr = Call("put_ProcessImageFileName");
    if (FAILED(hr)) return hr;
    Data.Path = path ? path : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override {
    HRESULT hr = Call("get_Enabled");
    if (FAILED(hr)) return hr;
    *enabled = Data.Enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  UNEXPECTED(put_Enabled(VARIANT_BOOL))
  UNEXPECTED(get_IpVersion(NET_FW_IP_VERSION*))
  UNEXPECTED(put_IpVersion(NET_FW_IP_VERSION))
  UNEXPECTED(get_Scope(NET_FW_SCOPE*))
  UNEXPECTED(put_Scope(NET_FW_SCOPE))
  UNEXPECTED(get_RemoteAddresses(BSTR*))
  UNEXPECTED(put_RemoteAddresses(BSTR))
};

class APPS : public OBJECT<INetFwAuthorizedApplications> {
 public:
  HRESULT STDMETHODCALLTYPE Add(INetFwAuthorizedApplication* app) override {
    HRESULT hr = Call("Add");
    if (FAILED(hr)) return hr;
    if (!app) return E_POINTER;
    // Only records of this server are accepted, as the platform accepts only its own.
    APP* record = static_cast<APP*>(app);
    std::vector<ENTRY> list = LoadList();
    int i = Find(list, record->Data.Path.c_str());
    if (i >= 0)
      list[i] = record->Data;
    else
      list.push_back(record->Data);
    SaveList(list);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Remove(BSTR path) override {
    HRESULT hr = Call("Remove");
    if (FAILED(hr)) return hr;
    std::vector<ENTRY> list = LoadList();
    int i = Find(list, path);
    if (i < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    list.erase(list.begin() + i);
    SaveList(list);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(BSTR path, INetFwAuthorizedApplication** out) override {
    HRESULT hr = Call("Item");
    if (FAILED(hr)) return hr;
    *out = nullptr;
    std::vector<ENTRY> list = LoadList();
    int i = Find(list, path);
    if (i < 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    APP* app = new APP;
    app->Data = list[i];
    *out = app;
    return S_OK;
  }
  UNEXPECTED(get_Count(LONG*))
  UNEXPECTED(get__NewEnum(IUnknown**))
};

class PROFILE : public OBJECT<INetFwProfile> {
 public:
  HRESULT STDMETHODCALLTYPE get_AuthorizedApplications(INetFwAuthorizedApplications** out) override {
    HRESULT hr = Call("get_AuthorizedApplications");
    if (FAILED(hr)) return hr;
    *out = new APPS;
    return S_OK;
  }
  UNEXPECTED(get_Type(NET_FW_PROFILE_TYPE*))
  UNEXPECTED(get_FirewallEnabled(VARIANT_BOOL*))
  UNEXPECTED(put_FirewallEnabled(VARIANT_BOOL))
  UNEXPECTED(get_ExceptionsNotAllowed(VARIANT_BOOL*))
  UNEXPECTED(put_ExceptionsNotAllowed(VARIANT_BOOL))
  UNEXPECTED(get_NotificationsDisabled(VARIANT_BOOL*))
  UNEXPECTED(put_NotificationsDisabled(VARIANT_BOOL))
  UNEXPECTED(get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL*))
  UNEXPECTED(put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL))
  UNEXPECTED(get_RemoteAdminSettings(INetFwRemoteAdminSettings**))
  UNEXPECTED(get_IcmpSettings(INetFwIcmpSettings**))
  UNEXPECTED(get_GloballyOpenPorts(INetFwOpenPorts**))
  UNEXPECTED(get_Services(INetFwServices**))
};

class POLICY : public OBJECT<INetFwPolicy> {
 public:
  HRESULT STDMETHODCALLTYPE get_CurrentProfile(INetFwProfile** out) override {
    HRESULT hr = Call("get_CurrentProfile");
    if (FAILED(hr)) return hr;
    *out = new PROFILE;
    return S_OK;
  }
  UNEXPECTED(GetProfileByType(NET_FW_PROFILE_TYPE, INetFwProfile**))
};

class MGR : public OBJECT<INetFwMgr> {
 public:
  HRESULT STDMETHODCALLTYPE get_LocalPolicy(INetFwPolicy** out) override {
    HRESULT hr = Call("get_LocalPolicy");
    if (FAILED(hr)) return hr;
    *out = new POLICY;
    return S_OK;
  }
  UNEXPECTED(get_CurrentProfileType(NET_FW_PROFILE_TYPE*))
  UNEXPECTED(RestoreDefaults())
  UNEXPECTED(IsPortAllowed(BSTR, NET_FW_IP_VERSION, LONG, BSTR, NET_FW_IP_PROTOCOL, VARIANT*, VARIANT*))
  UNEXPECTED(IsIcmpTypeAllowed(NET_FW_IP_VERSION, BSTR, BYTE, VARIANT*, VARIANT*))
};

class FACTORY : public IClassFactory {
 public:
  explicit FACTORY(bool manager) : Manager(manager) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    HRESULT hr = Call(Manager ? "NetFwMgr" : "NetFwAuthorizedApplication");
    if (FAILED(hr)) return hr;
    IUnknown* object = Manager ? static_cast<IUnknown*>(new MGR) : static_cast<IUnknown*>(new APP);
    hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  bool Manager;
};

FACTORY gMgrFactory(true);
FACTORY gAppFactory(false);

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (clsid == kClsidMgr) return gMgrFactory.QueryInterface(riid, out);
  if (clsid == kClsidApp) return gAppFactory.QueryInterface(riid, out);
  *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return gObjects == 0 ? S_OK : S_FALSE;
}
