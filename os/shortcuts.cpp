#include "os/shortcuts.h"

#include <intshcut.h>
#include <objidl.h>
#include <shlobj.h>

#include "frame/oxlan.h"

namespace {

// The class and interface ids, spelled out so that no import library has to provide them.
const CLSID kClsidShellLink = {0x00021401, 0x0000, 0x0000,
                               {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidShellLinkA = {0x000214EE, 0x0000, 0x0000,
                            {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID kClsidInternetShortcut = {0xFBF23B40, 0xE3F0, 0x101B,
                                      {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const IID kIidUniformResourceLocatorA = {0xFBF23B80, 0xE3F0, 0x101B,
                                         {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
const IID kIidPersistFile = {0x0000010B, 0x0000, 0x0000,
                             {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT Logged(const char* what, const char* text, HRESULT hr, const char* type = "SHELLLINK") {
  Logit("%s::%s %s hr=%08lx\n", type, what, text ? text : "<NULL>", (unsigned long)hr);
  return hr;
}

HRESULT SaveThrough(IPersistFile* file, const char* path, const char* type) {
  if (!file) return Logged("Save", path, E_POINTER, type);
  WCHAR wide[MAX_PATH + 1] = L"";
  if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH))
    return Logged("Save", path, E_INVALIDARG, type);
  return Logged("Save", path, file->Save(wide, TRUE), type);
}

}  // namespace

SHELLLINK::SHELLLINK() {
  void* object = nullptr;
  created_ = CoCreateInstance(kClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, kIidShellLinkA, &object);
  if (SUCCEEDED(created_)) link_ = static_cast<IShellLinkA*>(object);
  Logged("SHELLLINK", "created", created_);
}

SHELLLINK::~SHELLLINK() {
  if (file_) file_->Release();
  if (link_) link_->Release();
}

HRESULT SHELLLINK::SetDescription(const char* text) {
  return Logged("SetDescription", text, link_ ? link_->SetDescription(text) : E_POINTER);
}

HRESULT SHELLLINK::SetPath(const char* path) {
  return Logged("SetPath", path, link_ ? link_->SetPath(path) : E_POINTER);
}

HRESULT SHELLLINK::SetArguments(const char* arguments) {
  return Logged("SetArguments", arguments, link_ ? link_->SetArguments(arguments) : E_POINTER);
}

HRESULT SHELLLINK::SetWorkingDirectory(const char* directory) {
  return Logged("SetWorkingDirectory", directory,
                link_ ? link_->SetWorkingDirectory(directory) : E_POINTER);
}

HRESULT SHELLLINK::SetIconLocation(const char* file, int index) {
  return Logged("SetIconLocation", file, link_ ? link_->SetIconLocation(file, index) : E_POINTER);
}

HRESULT SHELLLINK::QueryFile() {
  if (file_) return S_OK;
  void* object = nullptr;
  HRESULT hr = link_ ? link_->QueryInterface(kIidPersistFile, &object) : E_POINTER;
  if (SUCCEEDED(hr)) file_ = static_cast<IPersistFile*>(object);
  return Logged("QueryFile", "IPersistFile", hr);
}

HRESULT SHELLLINK::Save(const char* path) { return SaveThrough(file_, path, "SHELLLINK"); }

INTERNETSHORTCUT::INTERNETSHORTCUT() {
  void* object = nullptr;
  created_ = CoCreateInstance(kClsidInternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                              kIidUniformResourceLocatorA, &object);
  if (SUCCEEDED(created_)) url_ = static_cast<IUniformResourceLocatorA*>(object);
  Logged("INTERNETSHORTCUT", "created", created_, "INTERNETSHORTCUT");
}

INTERNETSHORTCUT::~INTERNETSHORTCUT() {
  if (url_) url_->Release();
}

HRESULT INTERNETSHORTCUT::SetURL(const char* url) {
  return Logged("SetURL", url, url_ ? url_->SetURL(url, IURL_SETURL_FL_GUESS_PROTOCOL) : E_POINTER,
                "INTERNETSHORTCUT");
}

HRESULT INTERNETSHORTCUT::Save(const char* path) {
  void* object = nullptr;
  HRESULT hr = url_ ? url_->QueryInterface(kIidPersistFile, &object) : E_POINTER;
  if (FAILED(hr)) return Logged("Save", path, hr, "INTERNETSHORTCUT");
  IPersistFile* file = static_cast<IPersistFile*>(object);
  hr = SaveThrough(file, path, "INTERNETSHORTCUT");
  file->Release();
  return hr;
}
