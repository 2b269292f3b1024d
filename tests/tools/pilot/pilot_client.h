// Helpers with which test programs drive windows through bin/pilot.exe: start a child program,
// run a pilot script against it and collect its exit code, or drive the test's own windows.
#pragma once

#include <windows.h>

#include <string>

struct PILOTRUN {
  bool Started = false;   // the child program could be started
  int PilotExit = -1;     // 0 the script ran through, 1 a command failed, 2 bad script, -1 hung
  bool ChildEnded = false;
  DWORD ChildExit = 0;    // valid when ChildEnded
  std::string Report;     // the pilot's report, one "pilot: ..." line per event
};

// The full path of a program beside the running test program (the build's bin folder).
std::string PilotProgramPath(const char* name);

// Starts `commandLine`, drives it with `script` and waits up to `timeoutMs` for both to end
// (after a failed script only two more seconds for the child); a child still running then is
// terminated (ChildEnded stays false).
PILOTRUN PilotRun(const std::string& commandLine, const std::string& script, DWORD timeoutMs = 30000);

// Drives windows of this process: construct it before showing them, call Finish afterwards.
class PILOTSESSION {
 public:
  explicit PILOTSESSION(const std::string& script);
  ~PILOTSESSION();
  PILOTSESSION(const PILOTSESSION&) = delete;
  PILOTSESSION& operator=(const PILOTSESSION&) = delete;
  // Waits for the pilot; returns its exit code (-1 when it had to be stopped).
  int Finish(std::string* report = nullptr, DWORD timeoutMs = 30000);

 private:
  PROCESS_INFORMATION Pilot{};
  std::string ScriptFile, ReportFile;
};
