// Data items of a data dialog: each binds one control of the dialog to a STRING of the caller.
// Put copies the variable into the control before a run, Get copies it back after an accepted one.
#pragma once

#include <windows.h>

#include "core/strings.h"
#include "toolkit/wincontrols_win32.h"

class STRINGARRAY;

// A push item's action: `text` is the item's private copy of its variable, which it may change.
typedef int (*DATAPUSHCALLBACK)(INT_PTR userData, int value, HWND dialog, STRING& text);

#define DATAPUSH_MAGIC 0x50555348

class DATAITEM {
 public:
  int Id;
  STRING* Variable;  // owned by the caller, who keeps it alive as long as the dialog

  DATAITEM(int id, STRING* variable) : Id(id), Variable(variable) {}
  DATAITEM(const DATAITEM&) = delete;
  DATAITEM& operator=(const DATAITEM&) = delete;
  virtual void Put(HWND dialog) = 0;
  virtual void Get() = 0;
  virtual ~DATAITEM() = default;
};

// An entry field; its text is limited to `MaxLength` characters.
class DATAENTRY : public DATAITEM {
 public:
  int MaxLength;
  ENTRYFIELD* pEntry = nullptr;

  DATAENTRY(int id, STRING* variable, int maxLength);
  ~DATAENTRY() override;
  void Put(HWND dialog) override;
  void Get() override;
};

// One radio button of a group: checked when the variable reads as `Value`, which it writes back.
class DATARADIO : public DATAITEM {
 public:
  int Value;
  RADIOBUTTON* pRadio = nullptr;

  DATARADIO(int id, STRING* variable, int value);
  ~DATARADIO() override;
  void Put(HWND dialog) override;
  void Get() override;
};

// A list box, drop-down list or drop-down combo, or a placeholder rectangle that becomes a list
// box; the variable holds the selected index. `Choices` (may be null) fill the list on Put.
class DATALIST : public DATAITEM {
 public:
  LISTCONTROL* pList = nullptr;
  const STRINGARRAY* Choices;

  DATALIST(int id, STRING* variable, const STRINGARRAY* choices);
  ~DATALIST() override;
  void Put(HWND dialog) override;
  void Get() override;
};

// A push button with an action; the variable receives the action's text only when the dialog
// is accepted.
class DATAPUSH : public DATAITEM {
 public:
  DATAPUSHCALLBACK Callback;
  INT_PTR UserData;
  int Value;
  HWND Dialog = nullptr;
  STRING Copy;
  unsigned Magic = DATAPUSH_MAGIC;

  DATAPUSH(int id, STRING* variable, DATAPUSHCALLBACK callback, INT_PTR userData, int value);
  ~DATAPUSH() override;
  void Put(HWND dialog) override;
  void Get() override;
  // Runs the action; `dialog` stands in when no Put has told the item its dialog.
  int Press(HWND dialog);
};
