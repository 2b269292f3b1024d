// pilot.exe: drives the windows of another program from a short script, as a user would.
//   pilot [-pid N | -run "command line"] [-timeout S] [-shots DIR] [-out FILE] [-f FILE] [script...]
// The script comes from -f and/or the remaining arguments: one argument is taken as script text
// as it is; several are joined with spaces, quoting those that contain blanks. Exit code 0 when
// the script ran through, 1 when a command failed, 2 for wrong usage. With -run the pilot starts
// the program itself, waits for it to end after the script and reports its exit code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tools/pilot/pilotscript.h"

namespace {
int Usage(const char* why) {
  fprintf(stderr, "pilot: %s\nusage: pilot [-pid N | -run \"command line\"] [-timeout S] [-shots DIR] "
                  "[-out FILE] [-f FILE] [script...]\n", why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  PILOT pilot;
  std::string script, run;
  std::vector<std::string> words;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "-pid" && hasValue) {
      pilot.Pid = (DWORD)strtoul(argv[++i], nullptr, 10);
    } else if (a == "-run" && hasValue) {
      run = argv[++i];
    } else if (a == "-timeout" && hasValue) {
      pilot.DefaultTimeout = atof(argv[++i]);
      if (pilot.DefaultTimeout <= 0) return Usage("the time-out must be a positive number of seconds");
    } else if (a == "-shots" && hasValue) {
      pilot.ShotDir = argv[++i];
    } else if (a == "-out" && hasValue) {
      pilot.ReportFile = argv[++i];
      remove(pilot.ReportFile.c_str());
    } else if (a == "-f" && hasValue) {
      std::ifstream in(argv[++i], std::ios::binary);
      if (!in) return Usage((std::string("cannot read the script file ") + argv[i]).c_str());
      std::stringstream text;
      text << in.rdbuf();
      script += text.str() + "\n";
    } else {
      words.push_back(a);
    }
  }
  if (words.size() == 1) {
    script += words[0];
  } else {
    for (const std::string& w : words) {
      bool quote = w.empty() || w.find_first_of(" \t") != std::string::npos;
      script += (quote ? "\"" + w + "\"" : w) + " ";
    }
  }
  std::vector<PILOT::STATEMENT> statements;
  std::string error;
  if (!PILOT::Parse(script, &statements, &error)) return Usage(error.c_str());

  PROCESS_INFORMATION child = {};
  if (!run.empty()) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string line = run;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &child)) {
      pilot.Say("FAILED: cannot start %s (error %lu)", run.c_str(), (unsigned long)GetLastError());
      return 1;
    }
    CloseHandle(child.hThread);
    pilot.Pid = child.dwProcessId;
    pilot.Process = child.hProcess;
    pilot.Say("started %s as process %lu", run.c_str(), (unsigned long)child.dwProcessId);
  } else if (pilot.Pid) {
    pilot.Process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pilot.Pid);
  }

  bool ok = pilot.Run(statements);
  if (child.hProcess) {
    if (ok && !pilot.ExitSeen) {
      if (WaitForSingleObject(child.hProcess, (DWORD)(pilot.DefaultTimeout * 1000)) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        pilot.Say("process ended with exit code %lu (0x%08lx)", (unsigned long)code, (unsigned long)code);
      } else {
        pilot.Say("FAILED: the process did not end within %.1f s after the script", pilot.DefaultTimeout);
        ok = false;
      }
    }
    // A program left waiting for an answer that will not come would hang the test run.
    if (WaitForSingleObject(child.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(child.hProcess, 0xDEAD);
      pilot.Say("process terminated");
    }
  }
  if (pilot.Process) CloseHandle(pilot.Process);
  return ok ? 0 : 1;
}
