// DIALOG: creation from a template, the dialog procedure, its routing and the modal loop;
// DATADIALOG and DATADIALOGBOX: item table, disable rules, button handling and data transfer.
#include "toolkit/datadialogs.h"

#include <shlobj.h>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "os/osysfile.h"

DIALOG::DIALOG(int templateId, HWND parent, HINSTANCE instance) {
  Id = templateId;
  HWND created = nullptr;
  if (instance) {
    // A hook library's own template: its controls may be classes that library registered.
    created = CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), parent, DialogProc, (LPARAM)this);
  } else {
    // The template is read from the language library, the window belongs to the program: a
    // library loaded as resources only is no module that windows could belong to.
    HINSTANCE module = ResourceInstance();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const DLGTEMPLATE* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    // WM_INITDIALOG attaches the window to this object before the call returns.
    if (dialogTemplate)
      created = CreateDialogIndirectParamA(ClassInstance(), dialogTemplate, parent, DialogProc, (LPARAM)this);
  }
  hWnd = created;
  AutoDestroy = true;
  Logit("DIALOG::DIALOG template %d parent %08x hwnd %08x\n", templateId,
        (unsigned)(UINT_PTR)parent, (unsigned)(UINT_PTR)created);
  ASSERT_TEXT(hWnd, "this->hWnd", "template %d", templateId);
  if (!hWnd) return;
  if (!IsChildStyle()) CenterOver(WINDOW(parent).GetTopLevel());
  // A top-level window keeps its menu in the id slot; it answers WMU_QUERYID instead.
  if (IsChildStyle() && GetWindowLongA(hWnd, GWL_ID) == 0) SetWindowLongA(hWnd, GWL_ID, templateId);
}

DIALOG::~DIALOG() {
  // The window goes while this object can still answer its last messages.
  if (hWnd) {
    Logit("DIALOG::~DIALOG destroying %d\n", Id);
    Destroy();
  }
}

int DIALOG::OnButton(int id) {
  EndModal(id == IDCANCEL ? 0 : id);
  return 1;
}

int DIALOG::OnClose() {
  EndModal(0);
  return 1;
}

INT_PTR CALLBACK DIALOG::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && lParam) {
    DIALOG* created = reinterpret_cast<DIALOG*>(lParam);
    created->hWnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)created);
    PostMessageA(hwnd, WMU_CREATED, 0, 0);
  }
  DIALOG* dialog = reinterpret_cast<DIALOG*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!dialog) return 0;
  // A hooked WM_DESTROY still runs OnDestroy: the scope sees to it, as for windows.
  DESTROYSCOPE scope(dialog, hwnd, message);
  LRESULT hooked = 0;
  if (dialog->MsgHook) hooked = dialog->MsgHook(hwnd, message, wParam, lParam);
  OXLANAPP::HotKey(message, wParam, lParam);
  return hooked ? hooked : dialog->DlgProc(message, wParam, lParam);
}

LRESULT DIALOG::DlgProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= 0x401 && message <= 0x500) return WINDOW::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
    case WM_MOVE:
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CLOSE:
    case WM_ENDSESSION:
    case WM_SHOWWINDOW:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_SIZING:
    case WMU_QUERYID:
      return WINDOW::WndProc(message, wParam, lParam);
    case WM_INITDIALOG: {
      if (!lParam) {
        OnCreate();
        return 1;
      }
      // A template may ask that the system leave the focus alone.
      char text[128] = "";
      HWND marker = GetDlgItem(hWnd, 800);
      if (marker) GetWindowTextA(marker, text, sizeof text);
      return lstrcmpA(text, "WM_INITDIALOG:RC=0") == 0 ? 0 : 1;
    }
    case WMU_CREATED:
      return DlgProc(WM_INITDIALOG, 0, 0);
    default:
      return 0;
  }
}

int DIALOG::PreTranslateMessage(MSG* /*msg*/) { return 0; }

BOOL DIALOG::IsDialogMessage(HWND dialog, MSG* msg) { return ::IsDialogMessageA(dialog, msg); }

int DIALOG::ModalLoop(WINDOW* self) { return static_cast<DIALOG*>(self)->RunModal(); }

int DIALOG::Execute(bool keepVisibility) { return RunModalWindow(keepVisibility, ModalLoop); }

int DIALOG::RunModal() {
  // Without a window no WMU_ENDMODAL could ever arrive.
  if (!hWnd) return 0;
  HWND self = hWnd;
  MSG msg;
  for (;;) {
    // A dialog destroyed during its run (even by a message that IsDialogMessage dispatched)
    // can never receive its end message.
    if (!IsWindow(self)) {
      Logit("DIALOG::RunModal the dialog %d was destroyed during its run\n", Id);
      return 0;
    }
    if (GetMessageA(&msg, nullptr, 0, 0) == -1) return 0;
    if (PreTranslateMessage(&msg)) continue;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
      // Ctrl+Tab belongs to the dialog, not to its tab navigation.
      msg.hwnd = self;
    } else if (msg.message != WMU_ENDMODAL && IsDialogMessage(self, &msg)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (msg.message == WMU_ENDMODAL && msg.hwnd == self) return (int)msg.wParam;
  }
}

void DIALOG::EndModal(int result) { PostMessageA(hWnd, WMU_ENDMODAL, (WPARAM)result, 0); }

DATADIALOGBASE::DATADIALOGBASE() : Items(new DATAITEM*[64]()), Max(64) {
  pDisableItems = DisableItems;
  pDisableItemCount = &DisableItemCount;
}

DATADIALOGBASE::~DATADIALOGBASE() {
  for (int i = Howmany - 1; i >= 0; i--) delete Items[i];
  delete[] Items;
  Items = nullptr;
  Howmany = 0;
  Max = 0;
  for (int i = 0; i < *pDisableItemCount; i++) pDisableItems[i].Value.Clear();
}

int DATADIALOGBASE::AddItem(DATAITEM* item) {
  ASSERT_TEXT(Howmany < Max, "this->Howmany < this->Max", "item %d", item ? item->Id : -1);
  if (Howmany >= Max) {
    // The table has no room, yet the dialog was given the item to own.
    delete item;
    return -1;
  }
  Items[Howmany] = item;
  return Howmany++;
}

int DATADIALOGBASE::AddDisableItem(HWND dependentDialog, int dependentId, HWND controllingDialog,
                                   int controllingId, unsigned flags, const char* value) {
  int& count = *pDisableItemCount;
  ASSERT_TEXT(count < (int)ARRAYSIZE(DisableItems), "this->DisableItemCount<ARRAYMAX(this->DisableItems)");
  if (count >= (int)ARRAYSIZE(DisableItems)) return -1;
  DISABLEITEM& rule = pDisableItems[count];
  rule.DependentDialog = dependentDialog ? dependentDialog : GetDialogHwnd();
  rule.DependentId = dependentId;
  rule.ControllingDialog = controllingDialog ? controllingDialog : GetDialogHwnd();
  rule.ControllingId = controllingId;
  rule.Flags = flags;
  rule.Value = value ? value : "";
  rule.Evaluated = false;
  return count++;
}

void DATADIALOGBASE::Put() {
  HWND dialog = GetDialogHwnd();
  for (int i = 0; i < Howmany; i++) Items[i]->Put(dialog);
}

void DATADIALOGBASE::Get() {
  if (!Accept) return;
  for (int i = 0; i < Howmany; i++) Items[i]->Get();
}

void DATADIALOGBASE::Cancel() { Accept = false; }

int DATADIALOGBASE::PressItem(int id) {
  ASSERT_TEXT(id != IDHELP, "id!=IDHELP");
  for (int i = 0; i < Howmany; i++) {
    if (Items[i]->Id != id) continue;
    DATAPUSH* push = dynamic_cast<DATAPUSH*>(Items[i]);
    ASSERT_TEXT(push && push->Magic == DATAPUSH_MAGIC, "this->Magic==0x50555348", "item %d", id);
    if (push && push->Magic == DATAPUSH_MAGIC) push->Press(GetDialogHwnd());
    return 1;
  }
  return 0;
}

bool DATADIALOGBASE::EvaluateCondition(const DISABLEITEM& rule) {
  CONTROL cdepend(DialogOf(rule.ControllingDialog), rule.ControllingId);
  ASSERT_TEXT(cdepend.IsValid(), "cdepend.IsValid()", "control %d", rule.ControllingId);
  unsigned t = rule.Flags & 0xFFF;
  if (t == DDC_ALWAYS) return true;
  if (t == DDC_NEVER) return false;
  if (cdepend.IsClass("Button", BS_RADIOBUTTON, BS_AUTORADIOBUTTON, -1) ||
      cdepend.IsClass("Button", BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE)) {
    bool checked = cdepend.GetCheck() == BST_CHECKED;
    if (t == DDC_SET) return checked;
    if (t == DDC_NOTSET) return !checked;
    ASSERT_TEXT(FALSE, "FALSE", "condition %u on the button %d", t, rule.ControllingId);
    return false;
  }
  if (cdepend.IsClass("ListBox", -1, -1, -1) || cdepend.IsDropdownList() ||
      cdepend.IsDropdownCombo()) {
    LISTCONTROL list(DialogOf(rule.ControllingDialog), rule.ControllingId);
    int index = list.GetSelection(0);
    STRING text = list.GetItemText(-1);
    switch (t) {
      case DDC_EQUAL: return text == rule.Value;
      case DDC_DIFFERENT: return text != rule.Value;
      case DDC_INDEX: return index == rule.Value.ToInt();
      case DDC_NOTINDEX: return index != rule.Value.ToInt();
      default:
        ASSERT_TEXT(FALSE, "FALSE", "condition %u on the list %d", t, rule.ControllingId);
        return false;
    }
  }
  if (cdepend.IsClass("Edit", -1, -1, -1)) {
    STRING text = cdepend.GetText();
    switch (t) {
      case DDC_SET: return !text.IsEmpty();
      case DDC_NOTSET: return text.IsEmpty();
      case DDC_EQUAL: return text == rule.Value;
      case DDC_DIFFERENT: return text != rule.Value;
      case DDC_FILE: return FILENAME(text).Exists();
      case DDC_NOFILE: return !FILENAME(text).Exists();
      case DDC_DIRECTORY: return FILENAME(text).IsDirectory();
      case DDC_NODIRECTORY: return !FILENAME(text).IsDirectory();
      default:
        ASSERT_TEXT(FALSE, "FALSE", "condition %u on the entry %d", t, rule.ControllingId);
        return false;
    }
  }
  return false;
}

void DATADIALOGBASE::ApplyRule(const DISABLEITEM& rule, bool hold) {
  CONTROL dependent(DialogOf(rule.DependentDialog), rule.DependentId);
  bool showHide = (GetWindowLongA(dependent.Hwnd(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT) ||
                  (rule.Flags & DDF_SHOWHIDE);
  if (!showHide) {
    dependent.Enable(!hold);
    return;
  }
  dependent.Show(hold ? SW_HIDE : SW_SHOWNORMAL);
  // An entry field hides and shows together with its label.
  if (dependent.IsClass("Edit", -1, -1, -1)) {
    CONTROL label(GetDialogHwnd(), rule.DependentId + 55000);
    if (label.Hwnd()) label.Show(hold ? SW_HIDE : SW_SHOWNORMAL);
  }
}

int DATADIALOGBASE::UpdateDependencies(int code, CONTROL& control, INT_PTR /*data*/) {
  HWND self = GetDialogHwnd();
  int id = control.Id;
  if (ChangeCallback) ChangeCallback(ChangeUserData, self, code, control);
  if (code != 0 && code != 1 && code != 0x300) return 0;
  DISABLEITEM* rules = pDisableItems;
  int count = *pDisableItemCount;
  for (int i = 0; i < count; i++) rules[i].Evaluated = false;
  // A click on a radio button changes its whole group, so every rule on a radio button counts.
  bool radioClicked = CONTROL(self, id).IsClass("Button", BS_RADIOBUTTON, BS_AUTORADIOBUTTON, -1);
  for (int i = 0; i < count; i++) {
    DISABLEITEM& rule = rules[i];
    if (rule.Evaluated) continue;
    bool affected = (DialogOf(rule.ControllingDialog) == self && rule.ControllingId == id) ||
                    (radioClicked && CONTROL(DialogOf(rule.ControllingDialog), rule.ControllingId)
                                         .IsClass("Button", BS_RADIOBUTTON, BS_AUTORADIOBUTTON, -1));
    if (!affected) continue;
    int k = 0, j = 0;
    HWND dependentDialog = DialogOf(rule.DependentDialog);
    for (int n = 0; n < count; n++) {
      DISABLEITEM& other = rules[n];
      if (DialogOf(other.DependentDialog) != dependentDialog || other.DependentId != rule.DependentId)
        continue;
      other.Evaluated = true;
      k++;
      if (EvaluateCondition(other)) j++;
    }
    bool hold = j > 0 && (j == k || !(rule.Flags & DDF_ALLRULES));
    ApplyRule(rule, hold);
  }
  return 0;
}

DATADIALOG::DATADIALOG(int templateId, HWND parent, HINSTANCE instance)
    : DATADIALOGBASE(), DIALOG(templateId, parent, instance) {}

DATADIALOG::~DATADIALOG() {
  // The window goes first, while the items and rules it may still reach exist.
  if (hWnd) Destroy();
}

int DATADIALOG::OnButton(int id) {
  if (PressItem(id)) return 1;
  return DIALOG::OnButton(id);
}

int DATADIALOG::OnControl(int code, CONTROL& control, INT_PTR data) {
  UpdateDependencies(code, control, data);
  return DIALOG::OnControl(code, control, data);
}

DATADIALOGBOX::DATADIALOGBOX(int templateId, HWND parent, HINSTANCE instance)
    : DATADIALOG(templateId, parent, instance) {
  for (SUBDIALOG& s : SubDialogs) s = {nullptr, -1};
}

DATADIALOGBOX::~DATADIALOGBOX() {
  for (SUBDIALOG& s : SubDialogs) {
    delete s.Dialog;
    s = {nullptr, -1};
  }
  SubCount = 0;
}

int DATADIALOGBOX::AddSubDialog(DATADIALOG* dialog, int id) {
  ASSERT_TEXT(SubCount < SubMax, "this->SubCount < this->SubMax", "sub-dialog %d", id);
  if (SubCount >= SubMax) {
    delete dialog;
    return -1;
  }
  SubDialogs[SubCount] = {dialog, id};
  return SubCount++;
}

int DATADIALOGBOX::OnButton(int id) {
  if (id == IDCANCEL) {
    Cancel();
    for (int i = 0; i < SubCount; i++)
      if (SubDialogs[i].Dialog) SubDialogs[i].Dialog->Cancel();
  }
  return DATADIALOG::OnButton(id);
}

void DATADIALOGBOX::Put() {
  DATADIALOG::Put();
  for (int i = 0; i < SubCount; i++)
    if (SubDialogs[i].Dialog) SubDialogs[i].Dialog->Put();
}

void DATADIALOGBOX::Get() {
  DATADIALOG::Get();
  for (int i = 0; i < SubCount; i++)
    if (SubDialogs[i].Dialog) SubDialogs[i].Dialog->Get();
}

int DATADIALOGBOX::Execute(bool keepVisibility) {
  Accept = true;
  Put();
  int result = DIALOG::Execute(keepVisibility);
  Get();
  return result;
}

namespace {
// Selects the initial folder once the browser is up; a typed name that fails validation
// keeps the browser open.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM /*lParam*/, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    const char* initial = reinterpret_cast<const char*>(data);
    if (initial && *initial) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, (LPARAM)initial);
  } else if (message == BFFM_VALIDATEFAILEDA) {
    return 1;
  }
  return 0;
}
}  // namespace

STRING DATADIALOG::BrowseForFolder(HWND owner, const char* title, const char* initialPath) {
  HRESULT com = CoInitialize(nullptr);
  // The shell writes up to MAX_PATH characters into both buffers.
  char display[MAX_PATH + 1] = "";
  char path[MAX_PATH + 1] = "";
  BROWSEINFOA bi;
  ZeroMemory(&bi, sizeof bi);
  bi.hwndOwner = owner;
  bi.pszDisplayName = display;
  bi.lpszTitle = title;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = BrowseCallback;
  bi.lParam = (LPARAM)initialPath;
  LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
  STRING result("");
  if (pidl) {
    if (SHGetPathFromIDListA(pidl, path)) result = path;
    IMalloc* shellMalloc = nullptr;
    if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
      shellMalloc->Free(pidl);
      shellMalloc->Release();
    }
    if (result.Length() > 0 && result.At(result.Length() - 1) == '\\') result.DeleteRight(1);
  }
  Logit("DATADIALOG::BrowseForFolder initial %s returns %s\n", initialPath ? initialPath : "<NULL>",
        result.Safe());
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

int DATADIALOG::BrowseForFolderCallback(INT_PTR userData, int value, HWND dialog, STRING& text) {
  int target = value ? value : (int)userData;
  ENTRYFIELD entry(dialog, target);
  STRING current = entry.GetText();
  STRING title = text.Token(0, "|");
  STRING chosen = BrowseForFolder(WINDOW(dialog).GetTopLevel(), title.Text(), current.Text());
  if (chosen.IsEmpty()) return 0;
  // Setting the text notifies the dialog, so its rules follow the new folder.
  entry.SetText(chosen.Text());
  return 1;
}

int DATADIALOG::RunProgramCallback(INT_PTR /*userData*/, int /*value*/, HWND dialog, STRING& text) {
  return OSYS::ShellOpen(text, dialog) ? 1 : 0;
}
