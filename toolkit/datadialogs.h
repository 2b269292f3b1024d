// DIALOG: a modeless dialog from a template of the resource module, run modally by its own loop.
// DATADIALOG binds controls to the caller's strings and keeps disable rules between controls.
#pragma once

#include <windows.h>

#include "core/strings.h"
#include "toolkit/datadialogitems.h"
#include "toolkit/wincontrols_win32.h"
#include "toolkit/windows_win32.h"

class DIALOG : public WINDOW {
 public:
  // Creates the dialog from template `templateId` of `instance` (null: the resource module).
  DIALOG(int templateId, HWND parent, HINSTANCE instance = nullptr);
  ~DIALOG() override;

  // IDCANCEL ends the run with 0, any other button with its id.
  int OnButton(int id) override;
  int OnClose() override;

  virtual LRESULT DlgProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Non-zero takes a message away from the modal loop.
  virtual int PreTranslateMessage(MSG* msg);
  virtual BOOL IsDialogMessage(HWND dialog, MSG* msg);
  virtual int Execute(bool keepVisibility);
  // The modal loop; it returns the wParam of the WMU_ENDMODAL posted to this dialog.
  virtual int RunModal();
  virtual void EndModal(int result);

  // The dialog procedure of every toolkit dialog.
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static int ModalLoop(WINDOW* self);
};

// Condition types of a disable rule (the low 12 bits of its flags).
#define DDC_SET 0           // check box or radio button checked; entry not empty
#define DDC_NOTSET 1        // not checked; entry empty
#define DDC_EQUAL 2         // list selection text or entry text equals the value, case ignored
#define DDC_DIFFERENT 3     // ... differs from the value
#define DDC_INDEX 5         // list selection index equals the value
#define DDC_NOTINDEX 6      // ... differs
#define DDC_FILE 7          // entry names an existing file
#define DDC_NOFILE 8
#define DDC_DIRECTORY 9     // entry names an existing directory
#define DDC_NODIRECTORY 10
#define DDC_ALWAYS 11
#define DDC_NEVER 12
#define DDF_SHOWHIDE 0x10000  // hide or show the dependent control instead of disabling it
#define DDF_ALLRULES 0x40000  // every rule of the dependent control must hold, not just one

// One disable rule: while the condition on the controlling control holds, the dependent control
// is disabled (or hidden), otherwise enabled (or shown).
struct DISABLEITEM {
  HWND DependentDialog = nullptr;
  int DependentId = 0;
  HWND ControllingDialog = nullptr;
  int ControllingId = 0;
  unsigned Flags = 0;
  STRING Value;
  bool Evaluated = false;
};

// Told about every control notification of a data dialog, before the rules are applied.
typedef int (*DATACHANGECALLBACK)(INT_PTR userData, HWND dialog, int code, CONTROL& control);

// The item table and the rules of a data dialog.
class DATADIALOGBASE {
 public:
  DATAITEM** Items;
  int Howmany = 0;
  int Max;
  DISABLEITEM* pDisableItems;
  DISABLEITEM DisableItems[64];
  int* pDisableItemCount;
  int DisableItemCount = 0;
  DATACHANGECALLBACK ChangeCallback = nullptr;
  INT_PTR ChangeUserData = 0;
  bool Accept = true;

  DATADIALOGBASE();
  DATADIALOGBASE(const DATADIALOGBASE&) = delete;
  DATADIALOGBASE& operator=(const DATADIALOGBASE&) = delete;

  virtual HWND GetDialogHwnd() = 0;
  // Applies the rules that a notification of `control` affects; returns 0.
  virtual int UpdateDependencies(int code, CONTROL& control, INT_PTR data);
  // Presses the push item `id`; 0 when no item has that id.
  virtual int PressItem(int id);
  virtual ~DATADIALOGBASE();
  virtual void Put();
  virtual void Get();
  virtual void Cancel();

  // Takes ownership of `item`; its index, -1 when the table is full.
  int AddItem(DATAITEM* item);
  // A null dialog handle stands for this dialog. The rule's index, -1 when the table is full.
  int AddDisableItem(HWND dependentDialog, int dependentId, HWND controllingDialog,
                     int controllingId, unsigned flags, const char* value);
  bool EvaluateCondition(const DISABLEITEM& rule);

 private:
  HWND DialogOf(HWND handle) { return handle ? handle : GetDialogHwnd(); }
  // Enables, disables, shows or hides the dependent control of `rule` as `hold` says.
  void ApplyRule(const DISABLEITEM& rule, bool hold);
};

class DATADIALOG : public DATADIALOGBASE, public DIALOG {
 public:
  DATADIALOG(int templateId, HWND parent, HINSTANCE instance = nullptr);
  ~DATADIALOG() override;

  HWND GetDialogHwnd() override { return hWnd; }
  int OnButton(int id) override;
  int OnControl(int code, CONTROL& control, INT_PTR data) override;

  // Ready-made push actions. The folder browser fills the entry `value` (or `userData` when
  // value is 0) and takes its title from `text` up to the first "|".
  static int BrowseForFolderCallback(INT_PTR userData, int value, HWND dialog, STRING& text);
  // Opens `text` (a program, document or web address) with the shell.
  static int RunProgramCallback(INT_PTR userData, int value, HWND dialog, STRING& text);
  // The chosen folder without a trailing backslash; empty when the user cancelled.
  static STRING BrowseForFolder(HWND owner, const char* title, const char* initialPath);
};

// A data dialog that owns sub-dialogs and runs with data transfer: Put before, Get after.
class DATADIALOGBOX : public DATADIALOG {
 public:
  struct SUBDIALOG {
    DATADIALOG* Dialog;
    int Id;
  };
  int SubCount = 0;
  int SubMax = 16;
  SUBDIALOG SubDialogs[16];

  DATADIALOGBOX(int templateId, HWND parent, HINSTANCE instance = nullptr);
  ~DATADIALOGBOX() override;

  // Takes ownership of `dialog`; its slot, -1 when all are taken.
  int AddSubDialog(DATADIALOG* dialog, int id);
  int OnButton(int id) override;
  void Put() override;
  void Get() override;
  int Execute(bool keepVisibility) override;
};
