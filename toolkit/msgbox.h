// WINOXLAN: the program's standard message boxes (information, error, yes/no question), with the
// default title and the reflow of resource texts written with hard line breaks.
#pragma once

#include <windows.h>

#include "core/strings.h"

class WINOXLAN {
 public:
  // Owner: the top-level window of `owner` (may be null). Title null: language string 10001.
  static void InfoMsgBox(HWND owner, const char* title, const char* text);
  static void ErrorMsgBox(HWND owner, const char* title, const char* text);
  // True exactly when the user answered Yes.
  static bool YesNoMsgBox(HWND owner, const char* title, const char* text);

  // Joins soft line breaks into paragraphs (breaks become CR); wraps at `column` when forced
  // or on systems older than generation 5, whose message boxes do not wrap themselves.
  static STRING ReflowMessageText(const STRING& text, int column, bool forced);

 private:
  static int Show(const char* name, HWND owner, const char* title, const char* text, UINT style);
};
