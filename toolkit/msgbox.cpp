// The standard message boxes and the reflow of their texts.
#include "toolkit/msgbox.h"

#include "frame/oxlan.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "toolkit/windows_win32.h"

namespace {
// Written once by the main function before any window exists; read by every thread.
volatile LONG gSilentLevel = 0;
}  // namespace

void WINOXLAN::SetSilent(int level) {
  InterlockedExchange(&gSilentLevel, level);
  Logit("WINOXLAN::SetSilent %d\n", level);
}

int WINOXLAN::Silent() { return (int)gSilentLevel; }

int WINOXLAN::Show(const char* name, HWND owner, const char* title, const char* text, UINT style,
                   int silentResult) {
  Logit("WINOXLAN::%s title=%s text=%s\n", name, title ? title : "<NULL>", text ? text : "<NULL>");
  if (Silent()) {
    // Nobody is at the screen to answer: a box would stop the run for good.
    Logit("WINOXLAN::%s silent run, not shown; answer %s\n", name,
          silentResult == IDYES ? "Yes" : silentResult == IDNO ? "No" : "OK");
    return silentResult;
  }
  HWND top = owner ? WINDOW(owner).GetTopLevel() : nullptr;
  STRING body = ReflowMessageText(STRING(text ? text : ""), 55, false);
  STRING caption = title ? STRING(title) : OSYS::GetStringFromResource(IDS_DEFAULT_TITLE);
  return MessageBoxA(top, body.Safe(), caption.Safe(), style);
}

void WINOXLAN::InfoMsgBox(HWND owner, const char* title, const char* text) {
  Show("InfoMsgBox", owner, title, text, MB_ICONINFORMATION | MB_SETFOREGROUND, IDOK);
}

void WINOXLAN::ErrorMsgBox(HWND owner, const char* title, const char* text) {
  Show("ErrorMsgBox", owner, title, text, MB_ICONHAND | MB_SETFOREGROUND, IDOK);
}

bool WINOXLAN::YesNoMsgBox(HWND owner, const char* title, const char* text, bool silentAnswer) {
  return Show("YesNoMsgBox", owner, title, text, MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND,
              silentAnswer ? IDYES : IDNO) == IDYES;
}

STRING WINOXLAN::ReflowMessageText(const STRING& text, int column, bool forced) {
  STRING work(text);
  if (work.StrLen <= 1) return work;
  work.Replace("\r\n", "\r");
  work.Replace("\n", "\r");
  int n = work.StrLen;
  if (n <= 1) return work;
  const char* w = work.Buffer;
  bool wrap = column != -1 && (forced || OSYS::GetOSType() < 5);
  STRING out;
  out.Make(0, "");
  out.Append(w[0]);
  int counter = 1;
  for (int i = 1; i < n - 1; i++) {
    char c = w[i], before = w[i - 1], after = w[i + 1];
    char emitted = 0;
    if (c != '\r') {
      emitted = c;
    } else if (before == '\r' || after == '\r' || after == ' ' || after == '\t') {
      // An empty line or an indented line: a real break.
      emitted = '\r';
      counter = 0;
    } else if (before != ' ' && after != ' ') {
      emitted = ' ';  // a soft break joins the two lines
    }
    counter++;
    if (emitted == ' ' && wrap && counter > column) {
      emitted = '\r';
      counter = 0;
    }
    if (emitted) out.Append(emitted);
  }
  out.Append(w[n - 1]);
  return out;
}
