// SHELLLINK and INTERNETSHORTCUT: one shortcut file each, a shell link (.LNK) through
// IShellLinkA or an Internet shortcut (.URL) through IUniformResourceLocatorA, saved by IPersistFile.
#pragma once

#include <windows.h>

struct IShellLinkA;
struct IUniformResourceLocatorA;

// The caller initialises COM for its thread. Every setter returns the call's HRESULT.
class SHELLLINK {
 public:
  SHELLLINK();
  ~SHELLLINK();
  SHELLLINK(const SHELLLINK&) = delete;
  SHELLLINK& operator=(const SHELLLINK&) = delete;

  // The result of creating the shell link object; the setters fail with E_POINTER without it.
  HRESULT Created() const { return created_; }
  HRESULT SetDescription(const char* text);
  HRESULT SetPath(const char* path);
  HRESULT SetArguments(const char* arguments);
  HRESULT SetWorkingDirectory(const char* directory);
  HRESULT SetIconLocation(const char* file, int index);
  // The result of asking for the object's file interface; Save needs it.
  HRESULT QueryFile();
  // Writes the link to `path` (code page text, converted to UTF-16 with the system code page).
  HRESULT Save(const char* path);

 private:
  IShellLinkA* link_ = nullptr;
  IPersistFile* file_ = nullptr;
  HRESULT created_;
};

class INTERNETSHORTCUT {
 public:
  INTERNETSHORTCUT();
  ~INTERNETSHORTCUT();
  INTERNETSHORTCUT(const INTERNETSHORTCUT&) = delete;
  INTERNETSHORTCUT& operator=(const INTERNETSHORTCUT&) = delete;

  HRESULT Created() const { return created_; }
  // The address, completed with a protocol where it has none.
  HRESULT SetURL(const char* url);
  // Writes the shortcut to `path`, as SHELLLINK::Save does.
  HRESULT Save(const char* path);

 private:
  IUniformResourceLocatorA* url_ = nullptr;
  HRESULT created_;
};
