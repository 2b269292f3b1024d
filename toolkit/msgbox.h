// WINOXLAN: the program's standard message boxes (information, error, yes/no question), with the
// default title and the reflow of resource texts written with hard line breaks. In a silent run
// no box appears: every question is answered with the answer its caller chose, into the log.
#pragma once

#include <windows.h>

#include "core/strings.h"

class WINOXLAN {
 public:
  // Owner: the top-level window of `owner` (may be null). Title null: language string 10001.
  static void InfoMsgBox(HWND owner, const char* title, const char* text);
  static void ErrorMsgBox(HWND owner, const char* title, const char* text);
  // True exactly when the user answered Yes. In a silent run `silentAnswer` is the answer: the
  // one that loses no user data and leaves nothing half done.
  static bool YesNoMsgBox(HWND owner, const char* title, const char* text,
                          bool silentAnswer = false);

  // The run's silence: 0 boxes are shown, 1 (/SILENT) and 2 (/VERYSILENT) only logged.
  static void SetSilent(int level);
  static int Silent();

  // Joins soft line breaks into paragraphs (breaks become CR); wraps at `column` when forced
  // or on systems older than generation 5, whose message boxes do not wrap themselves.
  static STRING ReflowMessageText(const STRING& text, int column, bool forced);

 private:
  // The box's result; in a silent run `silentResult`, with nothing shown.
  static int Show(const char* name, HWND owner, const char* title, const char* text, UINT style,
                  int silentResult);
};
