// The data items: entry fields, radio buttons, lists and push buttons bound to strings.
#include "toolkit/datadialogitems.h"

#include "core/stringarray.h"
#include "frame/oxlan.h"

namespace {
// Item controls are views made anew by each Put.
template <class T>
void Replace(T*& slot, T* control) {
  delete slot;
  slot = control;
}
}  // namespace

DATAENTRY::DATAENTRY(int id, STRING* variable, int maxLength)
    : DATAITEM(id, variable), MaxLength(maxLength) {}

DATAENTRY::~DATAENTRY() { delete pEntry; }

void DATAENTRY::Put(HWND dialog) {
  Replace(pEntry, new ENTRYFIELD(dialog, Id));
  ASSERT_TEXT(pEntry->IsValid(), "this->pEntry->IsValid()", "id %d", Id);
  if (!pEntry->IsValid()) return;
  if (GetWindowLongA(pEntry->Hwnd(), GWL_STYLE) & ES_MULTILINE) pEntry->AddStyle(ES_AUTOHSCROLL);
  pEntry->LimitText(MaxLength);
  pEntry->SetText(Variable ? Variable->Text() : "");
  // The owner evaluates its rules for the new text.
  SendMessageA(GetParent(pEntry->Hwnd()), WM_COMMAND, MAKEWPARAM(Id, EN_CHANGE),
               (LPARAM)pEntry->Hwnd());
  pEntry->SelectText(0, -1);
}

void DATAENTRY::Get() {
  // A control missing from the template leaves the variable as it was.
  if (!Variable || !pEntry || !pEntry->IsValid()) return;
  *Variable = pEntry->GetText();
}

DATARADIO::DATARADIO(int id, STRING* variable, int value) : DATAITEM(id, variable), Value(value) {}

DATARADIO::~DATARADIO() { delete pRadio; }

void DATARADIO::Put(HWND dialog) {
  Replace(pRadio, new RADIOBUTTON(dialog, Id));
  ASSERT_TEXT(pRadio->IsValid(), "this->pRadio->IsValid()", "id %d", Id);
  if (!pRadio->IsValid()) return;
  bool chosen = Variable && Variable->ToInt() == Value;
  pRadio->SetCheck(chosen ? BST_CHECKED : BST_UNCHECKED);
}

void DATARADIO::Get() {
  // Only the checked button of a group writes the variable.
  if (!Variable || !pRadio || !pRadio->IsValid() || pRadio->GetCheck() != BST_CHECKED) return;
  Variable->Format("%d", Value);
}

DATALIST::DATALIST(int id, STRING* variable, const STRINGARRAY* choices)
    : DATAITEM(id, variable), Choices(choices) {}

DATALIST::~DATALIST() { delete pList; }

void DATALIST::Put(HWND dialog) {
  CONTROL found(dialog, Id);
  LISTCONTROL* list = nullptr;
  if (found.IsClass("Static", SS_BLACKRECT, SS_GRAYRECT, -1)) {
    list = new LISTBOX(dialog, Id, 0);
    // The new list box is a control of the dialog like any other and goes with its window.
    list->AutoDestroy = false;
  } else if (found.IsClass("ListBox", -1, -1, -1)) {
    list = new LISTBOX(dialog, Id);
  } else if (found.IsDropdownList()) {
    list = new DROPDOWNLIST(dialog, Id);
  } else if (found.IsDropdownCombo()) {
    list = new DROPDOWNCOMBO(dialog, Id);
  }
  Replace(pList, list);
  ASSERT_TEXT(pList && pList->IsValid(), "this->pList->IsValid()", "id %d", Id);
  if (!pList || !pList->IsValid()) return;
  if (Choices) {
    pList->ResetContent();
    for (int i = 0; i < Choices->Count(); i++) {
      const STRING* choice = Choices->GetItem(i);
      pList->AddString(choice ? choice->Text() : "");
    }
  }
  pList->SetSelection(Variable ? Variable->ToInt() : 0, true);
}

void DATALIST::Get() {
  if (!Variable || !pList || !pList->IsValid()) return;
  Variable->Format("%d", pList->GetSelection(0));
}

DATAPUSH::DATAPUSH(int id, STRING* variable, DATAPUSHCALLBACK callback, INT_PTR userData, int value)
    : DATAITEM(id, variable), Callback(callback), UserData(userData), Value(value) {}

// A stale pointer to a deleted item no longer passes for a push item.
DATAPUSH::~DATAPUSH() { Magic = 0; }

void DATAPUSH::Put(HWND dialog) {
  Dialog = dialog;
  Copy = Variable ? *Variable : STRING();
}

void DATAPUSH::Get() {
  if (Variable) *Variable = Copy;
}

int DATAPUSH::Press(HWND dialog) {
  if (!Callback) return 0;
  return Callback(UserData, Value, Dialog ? Dialog : dialog, Copy);
}
