#include "os/dllinterface.h"

#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"

DLLINTERFACE::DLLINTERFACE(const char* libraryName, const char* entryPointName)
    : hdll(nullptr), Quiet(false), EntryPoint(nullptr) {
  ProcName[0] = 0;
  DllName[0] = 0;
  Logit("DLLINTERFACE::DLLINTERFACE dllname= %s\n", libraryName ? libraryName : "<NULL>");
  Load(libraryName, entryPointName);
  Logit("DLLINTERFACE::DLLINTERFACE done, hdll= %08x\n", (unsigned)(UINT_PTR)hdll);
}

DLLINTERFACE::~DLLINTERFACE() {
  Logit("DLLINTERFACE::~DLLINTERFACE this->DllName= %s\n", DllName);
  Unload();
  Logit("DLLINTERFACE::~DLLINTERFACE\n");
}

bool DLLINTERFACE::Load(const char* libraryName, const char* entryPointName) {
  Logit("DLLINTERFACE::Load %s %s\n", libraryName ? libraryName : "<NULL>",
        entryPointName ? entryPointName : "<NULL>");
  Unload();
  if (!libraryName) return false;
  hdll = LoadLibraryA(libraryName);
  return Finish(libraryName, entryPointName);
}

bool DLLINTERFACE::LoadByPath(const STRING& path, const char* entryPointName) {
  Logit("DLLINTERFACE::Load %s %s\n", path.Safe(), entryPointName ? entryPointName : "<NULL>");
  Unload();
  if (path.IsEmpty()) return false;
  hdll = OXLANAPP::LoadLibraryByPath(path);
  return Finish(path.Text(), entryPointName);
}

// The common end of both loads: the name kept, the entry point looked up, the result logged.
bool DLLINTERFACE::Finish(const char* libraryName, const char* entryPointName) {
  if (!hdll) {
    Logit("DLLINTERFACE::Load returns %d\n", 0);
    return false;
  }
  lstrcpynA(DllName, libraryName, sizeof DllName);
  bool ok = true;
  if (entryPointName) {
    lstrcpynA(ProcName, entryPointName, sizeof ProcName);
    EntryPoint = GetFunction(ProcName);
    ok = EntryPoint != nullptr;
  }
  Logit("DLLINTERFACE::Load returns %d\n", ok);
  return ok;
}

FARPROC DLLINTERFACE::GetFunction(const char* name) {
  const char* shown = name ? name : ProcName;
  if (!Quiet) Logit("DLLINTERFACE::GetFunction %s from %s\n", shown, DllName);
  FARPROC address = !name ? EntryPoint : hdll ? GetProcAddress(hdll, name) : nullptr;
  if (!Quiet)
    Logit("DLLINTERFACE::GetFunction %s for %08x returns %08x\n", shown, (unsigned)(UINT_PTR)hdll,
          (unsigned)(UINT_PTR)address);
  return address;
}

void DLLINTERFACE::Unload() {
  Logit("DLLINTERFACE::Unload this->DllName= %s\n", DllName);
  ProcName[0] = 0;
  EntryPoint = nullptr;
  if (hdll) {
    Logit("DLLINTERFACE::Unload free library %08x (%s)\n", (unsigned)(UINT_PTR)hdll, DllName);
    FreeLibrary(hdll);
    hdll = nullptr;
  }
  Logit("DLLINTERFACE::Unload done\n");
}
