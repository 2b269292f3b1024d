// CONTROL and the typed controls on real child windows: class tests, check and selection
// operations with the notifications a user's action would give, placeholders, HLINE3D painting.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "toolkit/wincontrols_win32.h"

namespace {

// A toolkit window that records the control notifications it receives.
class PARENT : public WINDOW {
 public:
  std::vector<std::string> Notes;
  PARENT() : WINDOW(WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Controls", 30, 30, 500, 400, nullptr, 0, 0,
                    "OxLanTestControls") {}
  int OnControl(int code, CONTROL& control, INT_PTR) override {
    Notes.push_back(std::to_string(code) + " " + std::to_string(control.Id));
    return 1;
  }
  int OnButton(int id) override {
    Notes.push_back("button " + std::to_string(id));
    return 1;
  }
};

HWND Make(HWND parent, const char* cls, int id, DWORD style, int y = 0, int height = 20) {
  return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, y, 120, height, parent,
                         (HMENU)(INT_PTR)id, nullptr, nullptr);
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc = {sizeof icc, 0x7FF};
    InitCommonControlsEx(&icc);
  }
  PARENT parent;
  HWND P() { return parent.Hwnd(); }
};

TEST_F(Controls, IsClassComparesClassAndStyle) {
  Make(P(), "Button", 1, BS_PUSHBUTTON);
  Make(P(), "Button", 2, BS_DEFPUSHBUTTON);
  Make(P(), "Button", 3, BS_AUTOCHECKBOX);
  Make(P(), "Button", 4, BS_AUTORADIOBUTTON);
  Make(P(), "Button", 5, BS_RADIOBUTTON);
  Make(P(), "Edit", 6, 0);
  Make(P(), "ComboBox", 7, CBS_DROPDOWNLIST, 0, 100);
  Make(P(), "ComboBox", 8, CBS_DROPDOWN, 0, 100);
  struct Case {
    int id;
    bool anyButton, radio, push, dropList, dropCombo;
  } cases[] = {
      {1, true, false, true, false, false},  {2, true, false, true, false, false},
      {3, true, false, false, false, false}, {4, true, true, false, false, false},
      {5, true, true, false, false, false},  {6, false, false, false, false, false},
      {7, false, false, false, true, false}, {8, false, false, false, false, true},
      {99, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    CONTROL control(P(), c.id);
    EXPECT_EQ(control.IsClass("button", -1, -1, -1), c.anyButton) << c.id;
    EXPECT_EQ(control.IsClass("Button", 4, 9, -1), c.radio) << c.id;
    EXPECT_EQ(control.IsPushButton(), c.push) << c.id;
    EXPECT_EQ(control.IsDropdownList(), c.dropList) << c.id;
    EXPECT_EQ(control.IsDropdownCombo(), c.dropCombo) << c.id;
  }
}

TEST_F(Controls, SetCheckNotifiesLikeOneClick) {
  Make(P(), "Button", 20, BS_AUTORADIOBUTTON | WS_GROUP);
  Make(P(), "Button", 21, BS_AUTOCHECKBOX);
  RADIOBUTTON radio(P(), 20);
  radio.SetCheck(BST_CHECKED);
  EXPECT_EQ(radio.GetCheck(), BST_CHECKED);
  CHECKBOX(P(), 21).SetCheck(BST_CHECKED);
  EXPECT_EQ(parent.Notes, (std::vector<std::string>{"0 20", "0 21"}));
}

TEST_F(Controls, SelectionsOfListsAndCombos) {
  Make(P(), "ListBox", 30, LBS_NOTIFY, 0, 80);
  Make(P(), "ListBox", 31, LBS_MULTIPLESEL, 100, 80);
  Make(P(), "ListBox", 32, LBS_EXTENDEDSEL, 200, 80);
  Make(P(), "ComboBox", 33, CBS_DROPDOWNLIST, 300, 100);
  const char* items[] = {"zero", "one", "two", "three", "four"};
  for (int id : {30, 31, 32, 33}) {
    LISTCONTROL list(P(), id);
    EXPECT_EQ(list.IsListBox, id != 33);
    list.AddString("junk");
    list.ResetContent();
    for (const char* item : items) list.AddString(item);
  }
  LISTBOX single(P(), 30);
  EXPECT_EQ(single.GetSelection(0), -1);
  EXPECT_EQ(single.GetItemText(-1), "") << "no selection, no text";
  single.SetSelection(2, true);
  EXPECT_EQ(single.GetSelection(0), 2);
  EXPECT_EQ(single.GetSelection(1), -1) << "a single selection has no second entry";
  EXPECT_EQ(single.GetItemText(-1), "two");
  EXPECT_EQ(single.GetItemText(4), "four");
  EXPECT_EQ(single.GetItemText(9), "") << "an index past the end";

  for (int id : {31, 32}) {
    LISTBOX multi(P(), id);
    for (int i : {1, 3, 4}) multi.SetSelection(i, true);
    EXPECT_EQ(multi.GetSelection(0), 1) << id;
    EXPECT_EQ(multi.GetSelection(1), 3) << id;
    EXPECT_EQ(multi.GetSelection(3), -1) << id;
    multi.SetSelection(3, false);
    EXPECT_EQ(multi.GetSelection(1), 4) << id;
  }

  DROPDOWNLIST combo(P(), 33);
  EXPECT_EQ(combo.GetItemText(-1), "");
  combo.SetSelection(3, true);
  EXPECT_EQ(combo.GetSelection(0), 3);
  EXPECT_EQ(combo.GetItemText(-1), "three");
  combo.SetSelection(3, false);
  EXPECT_EQ(combo.GetSelection(0), -1);
  // Every SetSelection told the parent: one for the single list, four per multi list, two for the combo.
  int changes = 0;
  for (const std::string& note : parent.Notes) changes += note.rfind("1 ", 0) == 0;
  EXPECT_EQ(changes, 1 + 4 + 4 + 2);
}

TEST_F(Controls, PlaceholderIsReplacedInItsTabPosition) {
  HWND before = Make(P(), "Edit", 40, WS_TABSTOP, 0);
  HWND placeholder = Make(P(), "Static", 41, SS_GRAYRECT, 30, 90);
  Make(P(), "Edit", 42, WS_TABSTOP, 130);
  RECT wanted;
  GetWindowRect(placeholder, &wanted);
  MapWindowPoints(nullptr, P(), (POINT*)&wanted, 2);

  {
    LISTBOX list(P(), 41, LBS_SORT);
    EXPECT_FALSE(IsWindow(placeholder));
    EXPECT_EQ(GetDlgItem(P(), 41), list.Hwnd()) << "the id finds the new control";
    EXPECT_TRUE(list.IsListBox);
    EXPECT_EQ(list.GetText(), "LISTBOX");
    RECT r = list.GetRect();
    EXPECT_EQ(r.left, wanted.left);
    EXPECT_EQ(r.top, wanted.top);
    EXPECT_EQ(r.right, wanted.right) << "the height is the list's own (whole lines)";
    EXPECT_EQ(GetWindow(before, GW_HWNDNEXT), list.Hwnd()) << "directly behind the control before it";
    EXPECT_EQ(GetNextDlgTabItem(P(), before, FALSE), list.Hwnd()) << "tabbing reaches it next";
    LONG style = GetWindowLongA(list.Hwnd(), GWL_STYLE);
    // The system drops WS_VSCROLL while the empty list needs no scroll bar.
    const LONG kAlways = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY;
    EXPECT_EQ(style & kAlways, kAlways);
    EXPECT_TRUE(style & LBS_SORT);
    EXPECT_TRUE(GetWindowLongA(list.Hwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(list.AutoDestroy);
  }
  EXPECT_EQ(GetDlgItem(P(), 41), nullptr) << "the created control goes with its object";

  // A new id in place of a placeholder: the old id is gone, the tab position kept.
  Make(P(), "Static", 43, SS_BLACKRECT, 30, 90);
  Make(P(), "Edit", 45, WS_TABSTOP, 130);
  CONTROL edit(P(), 44, "Edit", WS_VISIBLE | WS_TABSTOP, 43, "typed", 0);
  EXPECT_EQ(GetDlgItem(P(), 43), nullptr);
  EXPECT_EQ(GetNextDlgTabItem(P(), GetDlgItem(P(), 42), FALSE), edit.Hwnd());
  EXPECT_EQ(GetNextDlgTabItem(P(), edit.Hwnd(), FALSE), GetDlgItem(P(), 45));
  EXPECT_EQ(edit.GetText(), "typed");
}

TEST_F(Controls, CreatedControlsTakeTheParentsFont) {
  HWND holder = Make(P(), "Static", 50, 0, 0, 100);
  HFONT font = (HFONT)GetStockObject(ANSI_FIXED_FONT);
  SendMessageA(holder, WM_SETFONT, (WPARAM)font, FALSE);
  CONTROL child(holder, 51, "Button", WS_VISIBLE, 0, 0, 50, 20, "x", 0);
  EXPECT_EQ((HFONT)SendMessageA(child.Hwnd(), WM_GETFONT, 0, 0), font);
  EXPECT_EQ(child.Id, 51);
}

TEST_F(Controls, ProgressBarRangeAndPosition) {
  PROGRESSBAR bar(P(), 60, 10, 10, 200, 16);
  ASSERT_TRUE(bar.IsValid());
  EXPECT_TRUE(IsWindowVisible(bar.Hwnd()));
  PBRANGE range;
  SendMessageA(bar.Hwnd(), PBM_GETRANGE, FALSE, (LPARAM)&range);
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);
  bar.SetPos(40);
  EXPECT_EQ(SendMessageA(bar.Hwnd(), PBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(PROGRESSBAR(P(), 60).Hwnd(), bar.Hwnd());
}

// The pages' way: the bar takes a placeholder's place and id.
TEST_F(Controls, ProgressBarInPlaceOfAPlaceholder) {
  HWND placeholder = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 12, 30, 180, 14, P(),
                                     (HMENU)61, nullptr, nullptr);
  ASSERT_NE(placeholder, nullptr);
  RECT before = CONTROL(placeholder, -1).GetRect();
  PROGRESSBAR bar(P(), 61, 61);
  ASSERT_TRUE(bar.IsValid());
  EXPECT_FALSE(IsWindow(placeholder));
  EXPECT_EQ(GetDlgItem(P(), 61), bar.Hwnd());
  RECT after = bar.GetRect();
  EXPECT_TRUE(EqualRect(&before, &after));
  PBRANGE range;
  SendMessageA(bar.Hwnd(), PBM_GETRANGE, FALSE, (LPARAM)&range);
  EXPECT_EQ(range.iHigh, 100);
}

TEST_F(Controls, DropdownKindsAreChecked) {
  Make(P(), "ListBox", 70, 0, 0, 60);
  Make(P(), "ComboBox", 71, CBS_DROPDOWN, 100, 80);
  int failures = gAssertFailures;
  DROPDOWNCOMBO fine(P(), 71);
  DROPDOWNLIST missing(P(), 79);
  EXPECT_EQ(gAssertFailures, failures) << "a missing control is not the wrong kind";
  DROPDOWNLIST wrong(P(), 70);
  EXPECT_EQ(gAssertFailures, failures + 1);
  EXPECT_STREQ(gLastAssertion, "this->IsDropdownList() || !this->IsValid()");
  wrong.AddString("still usable");
  EXPECT_EQ(wrong.GetItemText(0), "still usable");
  DROPDOWNCOMBO wrongCombo(P(), 70);
  EXPECT_STREQ(gLastAssertion, "this->IsDropdownCombo() || !this->IsValid()");
}

TEST_F(Controls, Hline3DDrawsAnEtchedLine) {
  HLINE3D line(P(), 80);
  ASSERT_TRUE(line.IsValid());
  EXPECT_EQ(line.GetClassName(), "OxLanWinClassHline3D");
  SIZE size = line.GetSize();
  EXPECT_EQ(size.cx, 100);
  EXPECT_EQ(size.cy, 2);
  line.Move(20, 50, 300, 2);
  line.Show(SW_SHOW);
  UpdateWindow(P());
  RedrawWindow(line.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(line.Hwnd());
  EXPECT_EQ(GetPixel(dc, 150, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, 150, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  ReleaseDC(line.Hwnd(), dc);
}

}  // namespace
