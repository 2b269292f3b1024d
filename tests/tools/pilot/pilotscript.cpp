// The pilot's script parser and interpreter.
#include "tests/tools/pilot/pilotscript.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/tools/pilot/screenshot.h"

namespace {
// How often waiting commands look again.
const DWORD kPollMs = 50;
// Cross-process messages give up after this long rather than hang on a blocked window.
const UINT kSendTimeoutMs = 5000;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

// Texts in the report stay on one line.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

std::string ClassOf(HWND window) {
  char name[128] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length))
    return "";
  std::vector<char> buffer(length + 2, 0);
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, (WPARAM)buffer.size(), (LPARAM)buffer.data(),
                      SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
  return std::string(buffer.data());
}

LRESULT SendTimed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
    return -1;
  return (LRESULT)result;
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, Collect, (LPARAM)&found);
  return found;
}

// In z-order, the topmost first.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> found;
  EnumWindows(Collect, (LPARAM)&found);
  return found;
}

// A system message box: a dialog with the message text (id 65535) and nothing but statics and buttons.
bool IsMessageBox(HWND window) {
  if (ClassOf(window) != "#32770" || !GetDlgItem(window, 0xFFFF)) return false;
  for (HWND child : Descendants(window)) {
    std::string cls = Lower(ClassOf(child));
    if (cls != "static" && cls != "button") return false;
  }
  return true;
}

bool ParseInt(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = strtoll(text.c_str(), &end, 10);
  if (*end) return false;
  *value = v;
  return true;
}

struct COMMANDINFO {
  const char* Name;
  size_t MinArgs, MaxArgs;
  const char* Usage;
};

const COMMANDINFO kCommands[] = {
    {"wait", 1, 2, "wait <caption pattern> [seconds]"},
    {"waitclass", 1, 2, "waitclass <class pattern> [seconds]"},
    {"waitbox", 1, 2, "waitbox <caption pattern> [seconds]"},
    {"click", 1, 1, "click <id>"},
    {"check", 1, 1, "check <id>"},
    {"uncheck", 1, 1, "uncheck <id>"},
    {"settext", 2, 2, "settext <id> <text>"},
    {"select", 2, 2, "select <id> <item text>"},
    {"text", 1, 1, "text <id>"},
    {"expect", 2, 3, "expect <id> <text pattern> [seconds]"},
    {"dump", 0, 0, "dump"},
    {"answer", 1, 3, "answer yes|no|ok|cancel|abort|retry|ignore [caption pattern] [seconds]"},
    {"shot", 1, 1, "shot <name>"},
    {"sleep", 1, 1, "sleep <milliseconds>"},
    {"close", 0, 0, "close"},
    {"waitgone", 0, 1, "waitgone [seconds]"},
    {"timeout", 1, 1, "timeout <seconds>"},
    {"anyprocess", 0, 0, "anyprocess"},
    {"exit", 0, 2, "exit [expected code] [seconds]"},
};

const COMMANDINFO* FindCommand(const std::string& name) {
  for (const COMMANDINFO& c : kCommands)
    if (name == c.Name) return &c;
  return nullptr;
}
}  // namespace

bool PILOT::Matches(const std::string& text, const std::string& pattern) {
  std::string t = Lower(text), p = Lower(pattern);
  size_t ti = 0, pi = 0, star = std::string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ti++;
      pi++;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') pi++;
  return pi == p.size();
}

bool PILOT::Parse(const std::string& script, std::vector<STATEMENT>* statements, std::string* error) {
  statements->clear();
  STATEMENT current;
  int line = 1;
  size_t i = 0, n = script.size();
  auto finish = [&]() {
    if (!current.Command.empty()) statements->push_back(current);
    current = STATEMENT();
  };
  while (i < n) {
    char c = script[i];
    if (c == ';' || c == '\n') {
      finish();
      if (c == '\n') line++;
      i++;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      i++;
    } else if (c == '#') {
      while (i < n && script[i] != '\n') i++;
    } else {
      std::string word;
      bool quoted = c == '"';
      if (quoted) {
        i++;
        for (;;) {
          if (i >= n) {
            *error = "line " + std::to_string(line) + ": unterminated quote";
            return false;
          }
          if (script[i] == '"') {
            if (i + 1 < n && script[i + 1] == '"') {
              word += '"';
              i += 2;
              continue;
            }
            i++;
            break;
          }
          if (script[i] == '\n') line++;
          word += script[i++];
        }
      } else {
        while (i < n && !strchr(" \t\r\n;", script[i])) word += script[i++];
      }
      if (current.Command.empty() && !quoted) {
        current.Command = Lower(word);
        current.Line = line;
      } else if (current.Command.empty()) {
        *error = "line " + std::to_string(line) + ": a statement must begin with a command";
        return false;
      } else {
        current.Args.push_back(word);
      }
    }
  }
  finish();
  for (const STATEMENT& s : *statements) {
    const COMMANDINFO* info = FindCommand(s.Command);
    if (!info) {
      *error = "line " + std::to_string(s.Line) + ": unknown command '" + s.Command + "'";
      return false;
    }
    if (s.Args.size() < info->MinArgs || s.Args.size() > info->MaxArgs) {
      *error = "line " + std::to_string(s.Line) + ": usage: " + info->Usage;
      return false;
    }
  }
  return true;
}

void PILOT::Say(const char* format, ...) {
  char line[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::string text = std::string("pilot: ") + line + "\n";
  Report += text;
  fputs(text.c_str(), stdout);
  fflush(stdout);
  if (!ReportFile.empty()) {
    FILE* f = fopen(ReportFile.c_str(), "a");
    if (f) {
      fputs(text.c_str(), f);
      fclose(f);
    }
  }
}

bool PILOT::Run(const std::vector<STATEMENT>& statements) {
  for (const STATEMENT& s : statements) {
    std::string why;
    if (Execute(s, &why)) continue;
    std::string words = s.Command;
    for (const std::string& a : s.Args) words += " " + Quote(a);
    Say("FAILED at line %d (%s): %s", s.Line, words.c_str(), why.c_str());
    DumpTopLevel();
    std::string ignored;
    Shot("pilot-failure", &ignored);
    return false;
  }
  Say("script done");
  return true;
}

double PILOT::Seconds(const STATEMENT& s, size_t index) const {
  if (index >= s.Args.size()) return DefaultTimeout;
  double v = atof(s.Args[index].c_str());
  return v > 0 ? v : DefaultTimeout;
}

bool PILOT::OwnedByTarget(HWND window) const {
  if (!Pid) return true;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid == Pid;
}

bool PILOT::Execute(const STATEMENT& s, std::string* why) {
  const std::string& c = s.Command;
  if (c == "wait" || c == "waitclass" || c == "waitbox")
    return WaitWindow(s.Args[0], c == "waitclass", Seconds(s, 1), why, c == "waitbox");
  if (c == "timeout") {
    DefaultTimeout = atof(s.Args[0].c_str());
    if (DefaultTimeout <= 0) DefaultTimeout = 10;
    return true;
  }
  if (c == "anyprocess") {
    Pid = 0;
    Say("windows of any process are considered from here on");
    return true;
  }
  if (c == "sleep") {
    Sleep((DWORD)atoi(s.Args[0].c_str()));
    return true;
  }
  if (c == "answer") {
    std::string caption = s.Args.size() > 1 ? s.Args[1] : "*";
    return Answer(Lower(s.Args[0]), caption, Seconds(s, 2), why);
  }
  if (c == "shot") return Shot(s.Args[0], why);
  if (c == "exit") {
    long long expected = -1;
    if (!s.Args.empty() && !ParseInt(s.Args[0], &expected)) {
      *why = "the expected exit code is not a number";
      return false;
    }
    return WaitExit(Seconds(s, 1), s.Args.empty() ? -1 : expected, why);
  }
  // A click may already have closed the window: gone before the wait is success.
  if (c == "waitgone") {
    if (!Current) {
      *why = "no window yet: begin with wait";
      return false;
    }
    DWORD limit = (DWORD)(Seconds(s, 0) * 1000);
    for (DWORD start = GetTickCount(); IsWindow(Current) && IsWindowVisible(Current);) {
      if (GetTickCount() - start > limit) {
        *why = "the window is still there";
        return false;
      }
      Sleep(kPollMs);
    }
    Say("window gone");
    return true;
  }
  // Everything below acts on the window found by the last wait.
  if (!Current || !IsWindow(Current)) {
    *why = Current ? "the window of the last wait is gone" : "no window yet: begin with wait";
    return false;
  }
  if (c == "dump") {
    DumpWindow(Current);
    return true;
  }
  if (c == "close") {
    PostMessageA(Current, WM_CLOSE, 0, 0);
    Say("close posted");
    return true;
  }
  HWND control = nullptr;
  bool acts = c == "click" || c == "check" || c == "uncheck" || c == "settext" || c == "select";
  if (!WaitControl(s, 0, acts, &control, why)) return false;
  const int id = atoi(s.Args[0].c_str());
  if (c == "click") {
    PostMessageA(control, BM_CLICK, 0, 0);
    Say("clicked %d %s", id, Quote(TextOf(control)).c_str());
    return true;
  }
  if (c == "check" || c == "uncheck") {
    LRESULT want = c == "check" ? BST_CHECKED : BST_UNCHECKED;
    if (SendTimed(control, BM_GETCHECK, 0, 0) == want) {
      Say("%s %d: already so", c.c_str(), id);
      return true;
    }
    PostMessageA(control, BM_CLICK, 0, 0);
    DWORD limit = (DWORD)(DefaultTimeout * 1000);
    for (DWORD start = GetTickCount(); SendTimed(control, BM_GETCHECK, 0, 0) != want;) {
      if (GetTickCount() - start > limit) {
        *why = "the click did not change the check state";
        return false;
      }
      Sleep(kPollMs);
    }
    Say("%sed %d %s", c.c_str(), id, Quote(TextOf(control)).c_str());
    return true;
  }
  if (c == "settext") {
    if (SendTimed(control, WM_SETTEXT, 0, (LPARAM)s.Args[1].c_str()) <= 0) {
      *why = "the control did not take the text";
      return false;
    }
    Say("settext %d %s", id, Quote(TextOf(control)).c_str());
    return true;
  }
  if (c == "select") {
    bool list = Lower(ClassOf(control)) == "listbox";
    if (!list && Lower(ClassOf(control)) != "combobox") {
      *why = "control " + std::to_string(id) + " is a " + ClassOf(control) + ", not a list";
      return false;
    }
    LRESULT index = SendTimed(control, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, (WPARAM)-1,
                              (LPARAM)s.Args[1].c_str());
    if (index < 0) {
      *why = "the list has no entry " + Quote(s.Args[1]);
      return false;
    }
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (list && (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
      SendTimed(control, LB_SETSEL, TRUE, index);
    else
      SendTimed(control, list ? LB_SETCURSEL : CB_SETCURSEL, (WPARAM)index, 0);
    // A user's choice also tells the owner, which the messages above do not.
    PostMessageA(GetParent(control), WM_COMMAND,
                 MAKEWPARAM(id, list ? LBN_SELCHANGE : CBN_SELCHANGE), (LPARAM)control);
    Say("selected %d entry %d %s", id, (int)index, Quote(s.Args[1]).c_str());
    return true;
  }
  if (c == "text") {
    Say("text %d %s", id, Quote(TextOf(control)).c_str());
    return true;
  }
  if (c == "expect") {
    DWORD limit = (DWORD)(Seconds(s, 2) * 1000);
    std::string text;
    for (DWORD start = GetTickCount(); !Matches(text = TextOf(control), s.Args[1]);) {
      // A page that was just left may still have held a control of this id: find it anew,
      // or the wait would watch a window that is gone.
      if (HWND again = FindControl(id)) control = again;
      if (GetTickCount() - start > limit) {
        *why = "text of " + std::to_string(id) + " is " + Quote(text) + ", expected " + Quote(s.Args[1]);
        return false;
      }
      Sleep(kPollMs);
    }
    Say("text %d %s as expected", id, Quote(text).c_str());
    return true;
  }
  *why = "command not handled";
  return false;
}

bool PILOT::WaitWindow(const std::string& pattern, bool byClass, double seconds, std::string* why,
                       bool boxOnly) {
  DWORD limit = (DWORD)(seconds * 1000);
  for (DWORD start = GetTickCount();;) {
    for (HWND window : TopLevelWindows()) {
      if (!IsWindowVisible(window) || !OwnedByTarget(window)) continue;
      if (boxOnly && !IsMessageBox(window)) continue;
      if (Matches(byClass ? ClassOf(window) : TextOf(window), pattern)) {
        Current = window;
        DumpWindow(window);
        return true;
      }
    }
    if (GetTickCount() - start > limit) {
      char text[128];
      snprintf(text, sizeof text, "no window with the %s %s appeared within %.1f s",
               byClass ? "class" : "caption", Quote(pattern).c_str(), seconds);
      *why = text;
      return false;
    }
    Sleep(kPollMs);
  }
}

HWND PILOT::FindControl(int id) const {
  HWND hidden = nullptr;
  for (HWND child : Descendants(Current)) {
    if (GetDlgCtrlID(child) != id) continue;
    if (IsWindowVisible(child)) return child;
    if (!hidden) hidden = child;
  }
  return hidden;
}

bool PILOT::WaitControl(const STATEMENT& s, int argIndex, bool needEnabled, HWND* control,
                        std::string* why) {
  long long id = 0;
  if (!ParseInt(s.Args[argIndex], &id)) {
    *why = "'" + s.Args[argIndex] + "' is not a control id";
    return false;
  }
  DWORD limit = (DWORD)(DefaultTimeout * 1000);
  for (DWORD start = GetTickCount();;) {
    HWND found = FindControl((int)id);
    bool usable = found && IsWindowVisible(found) && (!needEnabled || IsWindowEnabled(found));
    if (usable) {
      *control = found;
      return true;
    }
    if (GetTickCount() - start > limit) {
      *why = !found ? "no control " + std::to_string(id) + " in the window"
             : !IsWindowVisible(found) ? "control " + std::to_string(id) + " is hidden"
                                       : "control " + std::to_string(id) + " is disabled";
      return false;
    }
    Sleep(kPollMs);
  }
}

bool PILOT::Answer(const std::string& button, const std::string& caption, double seconds,
                   std::string* why) {
  static const struct {
    const char* Name;
    int Id;
  } kButtons[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                  {"ignore", IDIGNORE}, {"yes", IDYES}, {"no", IDNO}};
  int id = 0;
  for (const auto& b : kButtons)
    if (button == b.Name) id = b.Id;
  if (!id) {
    *why = "unknown answer '" + button + "'";
    return false;
  }
  DWORD limit = (DWORD)(seconds * 1000);
  HWND box = nullptr;
  for (DWORD start = GetTickCount(); !box;) {
    for (HWND window : TopLevelWindows()) {
      if (IsWindowVisible(window) && OwnedByTarget(window) && IsMessageBox(window) &&
          Matches(TextOf(window), caption)) {
        box = window;
        break;
      }
    }
    if (box) break;
    if (GetTickCount() - start > limit) {
      char text[160];
      snprintf(text, sizeof text, "no message box with the caption %s appeared within %.1f s",
               Quote(caption).c_str(), seconds);
      *why = text;
      return false;
    }
    Sleep(kPollMs);
  }
  HWND owner = GetWindow(box, GW_OWNER);
  Say("message box %s%s: %s", Quote(TextOf(box)).c_str(),
      owner ? (" owned by " + Quote(TextOf(owner))).c_str() : "",
      Quote(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
  HWND target = GetDlgItem(box, id);
  if (!target || !IsWindowVisible(target)) {
    *why = "the message box has no " + button + " button";
    return false;
  }
  PostMessageA(target, BM_CLICK, 0, 0);
  for (DWORD start = GetTickCount(); IsWindow(box) && IsWindowVisible(box);) {
    if (GetTickCount() - start > limit) {
      *why = "the message box stayed open after " + button;
      return false;
    }
    Sleep(kPollMs);
  }
  Say("answered %s", button.c_str());
  return true;
}

void PILOT::Settle() {
  // Give the driven program the chance to finish repainting what the last command changed.
  if (Process) WaitForInputIdle(Process, 2000);
  // A large page on a screen of high DPI may still wait for its WM_PAINT after the idle wait
  // (a page driven in the test's own process has no process handle at all): have the window
  // and its children painted now, once it is known to answer.
  DWORD_PTR ignored = 0;
  if (Current && IsWindow(Current) &&
      SendMessageTimeoutA(Current, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored))
    RedrawWindow(Current, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(200);
}

bool PILOT::Shot(const std::string& name, std::string* why) {
  Settle();
  std::string path = (ShotDir.empty() ? std::string(".") : ShotDir) + "\\" + name + ".png";
  if (!SaveWindowsShot(path)) {
    *why = "could not write the screen shot " + path;
    return false;
  }
  Say("shot %s", path.c_str());
  return true;
}

bool PILOT::WaitExit(double seconds, long long expected, std::string* why) {
  if (!Process) {
    *why = "no process handle to wait for";
    return false;
  }
  if (WaitForSingleObject(Process, (DWORD)(seconds * 1000)) != WAIT_OBJECT_0) {
    char text[96];
    snprintf(text, sizeof text, "the process did not end within %.1f s", seconds);
    *why = text;
    return false;
  }
  DWORD code = 0;
  GetExitCodeProcess(Process, &code);
  Say("process ended with exit code %lu (0x%08lx)", (unsigned long)code, (unsigned long)code);
  ExitSeen = true;
  if (expected >= 0 && (DWORD)expected != code) {
    *why = "expected exit code " + std::to_string(expected);
    return false;
  }
  return true;
}

void PILOT::DumpWindow(HWND window) {
  Say("window %s (%s)", Quote(TextOf(window)).c_str(), ClassOf(window).c_str());
  for (HWND child : Descendants(window)) {
    if (!IsWindowVisible(child)) continue;
    std::string cls = ClassOf(child);
    std::string state;
    if (Lower(cls) == "button") {
      LRESULT checked = SendTimed(child, BM_GETCHECK, 0, 0);
      if (checked == BST_CHECKED) state += " checked";
    }
    if (!IsWindowEnabled(child)) state += " disabled";
    Say("  [%d] %s %s%s", GetDlgCtrlID(child), cls.c_str(), Quote(TextOf(child)).c_str(), state.c_str());
  }
}

void PILOT::DumpTopLevel() {
  Say("visible windows at the time:");
  int shown = 0;
  for (HWND window : TopLevelWindows()) {
    if (!IsWindowVisible(window) || !OwnedByTarget(window)) continue;
    DumpWindow(window);
    shown++;
  }
  if (!shown) Say("  (none)");
}
