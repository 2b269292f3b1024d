#include "tests/support/dialogtemplates.h"

#include <vector>

#include "resources/strings.h"

namespace {

INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

BOOL CALLBACK CollectDialog(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(list)->push_back((int)(UINT_PTR)name);
  return TRUE;
}

// Texts the program gives controls of a template before the user sees them.
struct RUNTIMETEXT {
  int dialog, control, string;
};
const RUNTIMETEXT kRuntimeTexts[] = {
    {IDD_KIV_DATAFOLDER, IDC_KIV_RADIO1, IDS_KIV5_FOLDER_LABEL1},
    {IDD_KIV_DATAFOLDER, IDC_KIV_RADIO1 + 1, IDS_KIV5_FOLDER_LABEL2},
    {IDD_KIV_DATAFOLDER, IDC_KIV_RADIO1 + 2, IDS_KIV5_FOLDER_LABEL3},
    {IDD_KIV_DATAFOLDER, IDC_KIV_RADIO1 + 3, IDS_KIV5_FOLDER_LABEL4},
    {IDD_KIV_DATAFOLDER, IDC_KIV_RADIO1 + 4, IDS_KIV5_FOLDER_LABEL5},
};

}  // namespace

std::string LibraryText(HMODULE library, int id) {
  char buf[512] = "";
  int n = LoadStringA(library, (UINT)id, buf, sizeof buf);
  return std::string(buf, n > 0 ? (size_t)n : 0);
}

bool ForEachTemplate(HMODULE library, HWND owner, const std::function<void(HWND, int)>& visit) {
  std::vector<int> dialogs;
  EnumResourceNamesA(library, RT_DIALOG, CollectDialog, reinterpret_cast<LONG_PTR>(&dialogs));
  HWND frame = CreateDialogParamA(library, MAKEINTRESOURCEA(IDD_SETUPFRAME), owner, NoProc, 0);
  if (!frame) return false;
  RECT area;
  GetWindowRect(GetDlgItem(frame, IDC_FRAME_PAGEAREA), &area);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&area), 2);
  bool made = !dialogs.empty();
  for (int id : dialogs) {
    if (id == IDD_SETUPFRAME) continue;
    // A page is made inside the frame and placed as the wizard places it, so that a template
    // larger than the frame's room shows; any other template is owned by the frame.
    HWND dialog = CreateDialogParamA(library, MAKEINTRESOURCEA(id), frame, NoProc, 0);
    if (!dialog) {
      made = false;
      break;
    }
    if (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) {
      SetWindowPos(dialog, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (const RUNTIMETEXT& t : kRuntimeTexts)
      if (t.dialog == id) SetDlgItemTextA(dialog, t.control, LibraryText(library, t.string).c_str());
    visit(dialog, id);
    DestroyWindow(dialog);
  }
  DestroyWindow(frame);
  return made;
}
