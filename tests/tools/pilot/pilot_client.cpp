// Starting the pilot and its child programs from a test.
#include "tests/tools/pilot/pilot_client.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
std::string TempName(const char* tag) {
  static LONG counter = 0;
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) lstrcpyA(dir, ".\\");
  char name[MAX_PATH + 64];
  snprintf(name, sizeof name, "%spilot-%lu-%ld.%s", dir, (unsigned long)GetCurrentProcessId(),
           InterlockedIncrement(&counter), tag);
  return name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Start(const std::string& commandLine, PROCESS_INFORMATION* pi) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  std::string line = commandLine;
  return CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi) != FALSE;
}

// Starts the pilot against process `pid` with `script`; its shots land in the current folder.
bool StartPilot(DWORD pid, const std::string& script, const std::string& scriptFile,
                const std::string& reportFile, PROCESS_INFORMATION* pi) {
  FILE* f = fopen(scriptFile.c_str(), "wb");
  if (!f) return false;
  fwrite(script.data(), 1, script.size(), f);
  fclose(f);
  char cwd[MAX_PATH + 1] = ".";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  std::string command = "\"" + PilotProgramPath("pilot.exe") + "\" -pid " + std::to_string(pid) +
                        " -shots \"" + cwd + "\" -out \"" + reportFile + "\" -f \"" + scriptFile + "\"";
  return Start(command, pi);
}

// Waits for a process; one that does not end in time is terminated. Its exit code, or -1.
int Reap(PROCESS_INFORMATION* pi, DWORD timeoutMs, bool* ended) {
  if (!pi->hProcess) return -1;
  DWORD code = (DWORD)-1;
  bool done = WaitForSingleObject(pi->hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (done)
    GetExitCodeProcess(pi->hProcess, &code);
  else
    TerminateProcess(pi->hProcess, 0xDEAD);
  if (ended) *ended = done;
  CloseHandle(pi->hProcess);
  if (pi->hThread) CloseHandle(pi->hThread);
  *pi = PROCESS_INFORMATION{};
  return done ? (int)code : -1;
}

// A pilot that drives this process may still ask its windows for texts while it ends (after the
// click that closed a dialog, say): answer such calls until it is gone.
void AnswerWhileWaiting(HANDLE process, DWORD timeoutMs) {
  for (DWORD start = GetTickCount();;) {
    DWORD used = GetTickCount() - start;
    if (used >= timeoutMs) return;
    if (MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - used, QS_SENDMESSAGE) != WAIT_OBJECT_0 + 1)
      return;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}
}  // namespace

std::string PilotProgramPath(const char* name) {
  char self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string path(self, n < sizeof self ? n : 0);
  size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "\\" + name;
}

PILOTRUN PilotRun(const std::string& commandLine, const std::string& script, DWORD timeoutMs) {
  PILOTRUN result;
  PROCESS_INFORMATION child = {}, pilot = {};
  if (!Start(commandLine, &child)) return result;
  result.Started = true;
  std::string scriptFile = TempName("txt"), reportFile = TempName("log");
  DWORD start = GetTickCount();
  std::string startError;
  if (StartPilot(child.dwProcessId, script, scriptFile, reportFile, &pilot)) {
    bool pilotEnded = false;
    result.PilotExit = Reap(&pilot, timeoutMs, &pilotEnded);
    // The report alone cannot tell a pilot that was ended from one that said nothing.
    if (!pilotEnded) startError = "the pilot did not finish within " + std::to_string(timeoutMs) +
                                  " ms and was ended\n";
  } else {
    // Seen once in a full run: say why, so that the failure can be found.
    char why[MAX_PATH + 100];
    snprintf(why, sizeof why, "the pilot did not start: error %lu, errno %d, script file %s\n",
             (unsigned long)GetLastError(), errno, scriptFile.c_str());
    startError = why;
  }
  DWORD used = GetTickCount() - start;
  DWORD rest = used < timeoutMs ? timeoutMs - used : 0;
  // After a failed script nobody will answer the child: a short grace, then it is ended.
  const DWORD kGraceMs = 2000;
  if (result.PilotExit != 0 && rest > kGraceMs) rest = kGraceMs;
  int code = Reap(&child, rest, &result.ChildEnded);
  result.ChildExit = (DWORD)code;
  result.Report = startError + ReadFile(reportFile);
  remove(scriptFile.c_str());
  remove(reportFile.c_str());
  return result;
}

PILOTSESSION::PILOTSESSION(const std::string& script)
    : ScriptFile(TempName("txt")), ReportFile(TempName("log")) {
  StartPilot(GetCurrentProcessId(), script, ScriptFile, ReportFile, &Pilot);
}

PILOTSESSION::~PILOTSESSION() { Finish(nullptr, 0); }

int PILOTSESSION::Finish(std::string* report, DWORD timeoutMs) {
  if (Pilot.hProcess) AnswerWhileWaiting(Pilot.hProcess, timeoutMs);
  int code = Reap(&Pilot, timeoutMs, nullptr);
  if (report) *report = ReadFile(ReportFile);
  remove(ScriptFile.c_str());
  remove(ReportFile.c_str());
  return code;
}
