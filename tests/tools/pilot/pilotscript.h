// PILOT: runs a short script that drives another process's windows the way a user would
// (wait for a window, set texts, check boxes, click buttons, answer message boxes, take shots).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class PILOT {
 public:
  // One statement of a script: the command word, its arguments and its line for messages.
  struct STATEMENT {
    std::string Command;
    std::vector<std::string> Args;
    int Line = 0;
  };

  // Windows of other processes are ignored while `pid` is non-zero.
  DWORD Pid = 0;
  // Handle of the driven process (optional): lets shots wait until it is idle, `exit` read its code.
  HANDLE Process = nullptr;
  // Seconds a command waits for its window, control or state unless the script says otherwise.
  double DefaultTimeout = 10;
  // Folder of the screen shots ("." when empty).
  std::string ShotDir;
  // Everything the pilot reported, line by line, also written to stdout (and `ReportFile`).
  std::string Report;
  std::string ReportFile;
  // Set once an `exit` command has seen the driven process end.
  bool ExitSeen = false;

  // Splits a script into statements (";" or line ends; "#" comments; "..." quotes with "" for ").
  // False with `error` set when the script is malformed.
  static bool Parse(const std::string& script, std::vector<STATEMENT>* statements, std::string* error);
  // Runs the statements in order; false at the first one that fails (with its reason reported).
  bool Run(const std::vector<STATEMENT>& statements);
  // Case-insensitive match with * and ? wildcards.
  static bool Matches(const std::string& text, const std::string& pattern);

  void Say(const char* format, ...);

 private:
  HWND Current = nullptr;

  bool Execute(const STATEMENT& s, std::string* why);
  // `boxOnly`: only a system message box counts (a wizard may share its caption).
  bool WaitWindow(const std::string& pattern, bool byClass, double seconds, std::string* why,
                  bool boxOnly = false);
  HWND FindControl(int id) const;
  bool WaitControl(const STATEMENT& s, int argIndex, bool needEnabled, HWND* control, std::string* why);
  bool Answer(const std::string& button, const std::string& caption, double seconds, std::string* why);
  bool Shot(const std::string& name, std::string* why);
  bool WaitExit(double seconds, long long expected, std::string* why);
  void DumpWindow(HWND window);
  void DumpTopLevel();
  void Settle();
  bool OwnedByTarget(HWND window) const;
  double Seconds(const STATEMENT& s, size_t index) const;
};
