// DLLINTERFACE: a library loaded at run time together with one entry point looked up in it,
// for optional system functions and the hook library; unloaded when the object dies.
#pragma once

#include <windows.h>

#include "core/strings.h"

// Turns a looked-up address into a typed function pointer (through void*, which the compiler
// accepts without a function-type cast warning).
template <typename F>
inline F DllFunctionCast(FARPROC address) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(address));
}

class DLLINTERFACE {
 public:
  explicit DLLINTERFACE(const char* libraryName = nullptr, const char* entryPointName = nullptr);
  ~DLLINTERFACE();
  DLLINTERFACE(const DLLINTERFACE&) = delete;
  DLLINTERFACE& operator=(const DLLINTERFACE&) = delete;

  // Loads the library (unloading the previous one) and looks up the entry point if one is named.
  bool Load(const char* libraryName, const char* entryPointName = nullptr);
  // As Load, for a library named by its full path, whose own folder serves its dependencies
  // (OXLANAPP::LoadLibraryByPath); a null or empty path loads nothing.
  bool LoadByPath(const STRING& path, const char* entryPointName = nullptr);
  // A named function of the library, or with a null name the entry point found by Load.
  FARPROC GetFunction(const char* name = nullptr);
  template <typename F>
  F GetFunctionAs(const char* name = nullptr) {
    return DllFunctionCast<F>(GetFunction(name));
  }
  void Unload();
  bool IsLoaded() const { return hdll != nullptr; }
  HMODULE Handle() const { return hdll; }
  // While set, lookups are not logged (for lookups in loops).
  void SetQuiet(bool quiet) { Quiet = quiet; }

  char ProcName[128];
  char DllName[128];

 private:
  HMODULE hdll;
  bool Quiet;
  FARPROC EntryPoint;
  bool Finish(const char* libraryName, const char* entryPointName);
};
