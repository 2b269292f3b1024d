// RESTARTMANAGER: one session of the system's Restart Manager ("rstrtmgr.dll", loaded at run time
// by its full path): which programs hold some files, closing them and starting them again.
#pragma once

#include <windows.h>

#include <vector>

#include "core/strings.h"
#include "os/dllinterface.h"

// A program that holds one of the registered files.
struct RMPROGRAM {
  DWORD ProcessId = 0;
  STRING Name;            // the name the system shows for it
  bool Restartable = false;  // registered to be started again after a close
};

class RESTARTMANAGER {
 public:
  // The library in the system folder; "" when that folder cannot be found.
  static STRING SystemLibrary();

  // Loads the library at `libraryPath` and starts a session; Available() tells whether that
  // worked (not on systems before Vista, which have no such library).
  explicit RESTARTMANAGER(const STRING& libraryPath);
  // Ends the session.
  ~RESTARTMANAGER();
  RESTARTMANAGER(const RESTARTMANAGER&) = delete;
  RESTARTMANAGER& operator=(const RESTARTMANAGER&) = delete;

  bool Available() const { return session_ != kNoSession; }
  // Registers files (full paths) of the session; false when the system refused them.
  bool Register(const std::vector<STRING>& paths);
  // The programs that hold registered files; false when the list could not be had.
  bool List(std::vector<RMPROGRAM>* programs);
  // Closes those programs, asking them first; `force` ends those that do not close.
  bool Shutdown(bool force);
  // Starts again the closed programs that were registered for it.
  bool Restart();

 private:
  static const DWORD kNoSession = 0xFFFFFFFF;
  DLLINTERFACE library_;
  DWORD session_ = kNoSession;
};
