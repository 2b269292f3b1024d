// Data items and their transfers without a modal run: entries, radio buttons, lists (with
// placeholder rectangles), push items, missing controls, capacities, sub-dialogs, destruction.
#include <vector>

#include "core/stringarray.h"
#include "tests/toolkit/test_datadialog_fixture.h"

namespace {
class ItemsTest : public DataDialogTest {};

int ListCount(HWND list) { return (int)SendMessageA(list, LB_GETCOUNT, 0, 0); }

TEST_F(ItemsTest, EntryPutFillsLimitsSelectsAndAppliesTheRules) {
  STRING folder("C:\\Demo"), empty("");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  box.AddItem(new DATAENTRY(IDC_FOLDER, &folder, 20));
  box.AddItem(new DATAENTRY(IDC_NAME, &empty, 5));
  box.AddDisableItem(nullptr, IDC_BROWSE, nullptr, IDC_FOLDER, DDC_NOTSET, "");
  box.AddDisableItem(nullptr, IDC_RUN, nullptr, IDC_NAME, DDC_NOTSET, "");
  box.Put();
  HWND entry = GetDlgItem(box.Hwnd(), IDC_FOLDER);
  EXPECT_EQ("C:\\Demo", TextOf(box.Hwnd(), IDC_FOLDER));
  EXPECT_EQ(20, (int)SendMessageA(entry, EM_GETLIMITTEXT, 0, 0));
  DWORD start = 99, end = 99;
  SendMessageA(entry, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  EXPECT_EQ(0u, start);
  EXPECT_EQ(7u, end);
  // The rules see the texts that Put wrote, before any keystroke.
  EXPECT_TRUE(Enabled(box.Hwnd(), IDC_BROWSE));
  EXPECT_FALSE(Enabled(box.Hwnd(), IDC_RUN));
  SetDlgItemTextA(box.Hwnd(), IDC_NAME, "abc");
  box.Get();
  EXPECT_STREQ("abc", empty.Safe());
  EXPECT_STREQ("C:\\Demo", folder.Safe());
}

TEST_F(ItemsTest, RadioItemsWriteOnlyFromTheCheckedButton) {
  STRING choice("7");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  box.AddItem(new DATARADIO(IDC_TYPICAL, &choice, 0));
  box.AddItem(new DATARADIO(IDC_CUSTOM, &choice, 1));
  box.Put();
  // No button has the value 7: both stay unchecked and the variable keeps its value.
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(box.Hwnd(), IDC_TYPICAL));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(box.Hwnd(), IDC_CUSTOM));
  box.Get();
  EXPECT_STREQ("7", choice.Safe());
  choice = "1";
  box.Put();
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(box.Hwnd(), IDC_CUSTOM));
  box.Get();
  EXPECT_STREQ("1", choice.Safe());
}

TEST_F(ItemsTest, ListItemsSelectByNumberAndWriteTheIndex) {
  STRINGARRAY choices;
  for (const char* c : {"Alpha", "Beta", "Gamma"}) choices.Add(STRING(c));
  struct {
    const char* What;
    int Id;
    const STRINGARRAY* Choices;
    const char* Variable;
    int Selected;
  } cases[] = {
      {"grey placeholder, not a number", IDC_LISTRECT, &choices, "abc", 0},
      {"black placeholder", IDC_BLACKRECT, &choices, "2", 2},
      {"template list box without choices keeps its entries", IDC_LISTBOX, nullptr, "3", 3},
      {"drop-down list", IDC_DROPLIST, &choices, "1", 1},
      {"drop-down combo", IDC_DROPCOMBO, &choices, "2", 2},
      {"no selection", IDC_DROPLIST, &choices, "-1", -1},
      {"a list without entries", IDC_LISTRECT, nullptr, "abc", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    STRING variable(c.Variable);
    DATADIALOGBOX box(DLG_DATA, nullptr);
    LISTCONTROL(box.Hwnd(), IDC_LISTBOX).ResetContent();
    for (const char* e : {"one", "two", "three", "four"}) LISTCONTROL(box.Hwnd(), IDC_LISTBOX).AddString(e);
    box.AddItem(new DATALIST(c.Id, &variable, c.Choices));
    ASSERTWATCH watch;
    box.Put();
    EXPECT_EQ(0, watch.Count()) << watch.Last();
    LISTCONTROL list(box.Hwnd(), c.Id);
    EXPECT_TRUE(list.IsValid());
    EXPECT_EQ(c.Selected, list.GetSelection(0));
    box.Get();
    EXPECT_EQ(std::to_string(c.Selected), variable.Safe());
  }
}

TEST_F(ItemsTest, APlaceholderBecomesAListBoxThatLastsAcrossRuns) {
  STRINGARRAY choices;
  for (const char* c : {"Alpha", "Beta", "Gamma"}) choices.Add(STRING(c));
  STRING variable("1");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  HWND before = GetWindow(GetDlgItem(box.Hwnd(), IDC_LISTRECT), GW_HWNDPREV);
  box.AddItem(new DATALIST(IDC_LISTRECT, &variable, &choices));
  box.Put();
  HWND list = GetDlgItem(box.Hwnd(), IDC_LISTRECT);
  EXPECT_STREQ("ListBox", CONTROL(list, -1).GetClassName().Safe());
  EXPECT_EQ(3, ListCount(list));
  // It takes the placeholder's place in the tab order.
  EXPECT_EQ(before, GetWindow(list, GW_HWNDPREV));
  // A second Put finds a list box and reuses it.
  variable = "2";
  box.Put();
  EXPECT_EQ(list, GetDlgItem(box.Hwnd(), IDC_LISTRECT));
  EXPECT_TRUE(IsWindow(list));
  EXPECT_EQ(3, ListCount(list));
  EXPECT_EQ(2, (int)SendMessageA(list, LB_GETCURSEL, 0, 0));
}

TEST_F(ItemsTest, ListPutTellsTheRules) {
  STRINGARRAY choices;
  for (const char* c : {"Alpha", "Beta", "Gamma"}) choices.Add(STRING(c));
  STRING variable("2");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  box.AddItem(new DATALIST(IDC_DROPLIST, &variable, &choices));
  box.AddDisableItem(nullptr, IDC_EXTRA, nullptr, IDC_DROPLIST, DDC_EQUAL, "gamma");
  box.Put();
  EXPECT_FALSE(Enabled(box.Hwnd(), IDC_EXTRA));
}

struct PRESSED {
  int Calls = 0;
  INT_PTR UserData = 0;
  int Value = 0;
  HWND Dialog = nullptr;
  std::string Text;
};

int RecordPress(INT_PTR userData, int value, HWND dialog, STRING& text) {
  PRESSED* p = reinterpret_cast<PRESSED*>(userData);
  p->Calls++;
  p->UserData = userData;
  p->Value = value;
  p->Dialog = dialog;
  p->Text = text.Safe();
  text = "changed by the action";
  return 1;
}

TEST_F(ItemsTest, PushItemActionsChangeTheVariableOnlyWhenAccepted) {
  PRESSED pressed;
  STRING variable("original");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  box.AddItem(new DATAPUSH(IDC_BROWSE, &variable, RecordPress, (INT_PTR)&pressed, 42));
  box.Put();
  box.Show(SW_SHOWNORMAL);
  // A click on the button presses the item; the run goes on.
  SendDlgItemMessageA(box.Hwnd(), IDC_BROWSE, BM_CLICK, 0, 0);
  EXPECT_EQ(1, pressed.Calls);
  EXPECT_EQ(42, pressed.Value);
  EXPECT_EQ(box.Hwnd(), pressed.Dialog);
  EXPECT_EQ("original", pressed.Text);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, box.Hwnd(), WMU_ENDMODAL, WMU_ENDMODAL, PM_NOREMOVE));
  EXPECT_STREQ("original", variable.Safe());
  box.Get();
  EXPECT_STREQ("changed by the action", variable.Safe());

  variable = "second";
  box.Put();
  box.PressItem(IDC_BROWSE);
  box.Cancel();
  box.Get();
  EXPECT_STREQ("second", variable.Safe());
}

TEST_F(ItemsTest, PressItemFindsOnlyPushItems) {
  PRESSED pressed;
  STRING text("x"), other("y");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  box.AddItem(new DATAENTRY(IDC_FOLDER, &text, 10));
  box.AddItem(new DATAPUSH(IDC_RUN, &other, RecordPress, (INT_PTR)&pressed, 0));
  {
    ASSERTWATCH watch;
    EXPECT_EQ(0, box.PressItem(IDC_EXTRA));
    EXPECT_EQ(0, watch.Count());
  }
  {
    ASSERTWATCH watch;
    EXPECT_EQ(1, box.PressItem(IDC_FOLDER));
    EXPECT_EQ("this->Magic==0x50555348", watch.Last());
  }
  // Pressed before any Put, the action still learns its dialog.
  EXPECT_EQ(1, box.PressItem(IDC_RUN));
  EXPECT_EQ(1, pressed.Calls);
  EXPECT_EQ(box.Hwnd(), pressed.Dialog);
}

TEST_F(ItemsTest, ATemplateWithoutTheBoundControlsAssertsAndStaysUsable) {
  STRING folder("keep"), choice("1"), index("2");
  DATADIALOGBOX box(DLG_EMPTY, nullptr);
  ASSERT_TRUE(box.IsValid());
  box.AddItem(new DATAENTRY(IDC_FOLDER, &folder, 10));
  box.AddItem(new DATARADIO(IDC_CUSTOM, &choice, 1));
  box.AddItem(new DATALIST(IDC_LISTRECT, &index, nullptr));
  std::vector<std::string> texts;
  ASSERTWATCH watch;
  box.Put();
  EXPECT_EQ(3, watch.Count());
  EXPECT_EQ("this->pList->IsValid()", watch.Last());
  // The run still works and leaves the variables alone.
  PostMessageA(GetDlgItem(box.Hwnd(), IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(IDOK, box.Execute(false));
  EXPECT_EQ(6, watch.Count()) << "each Put of a run asserts again";
  EXPECT_STREQ("keep", folder.Safe());
  EXPECT_STREQ("1", choice.Safe());
  EXPECT_STREQ("2", index.Safe());
}

TEST_F(ItemsTest, TheItemTableHoldsSixtyFourItems) {
  std::vector<STRING> variables(65);
  DATADIALOGBOX box(DLG_DATA, nullptr);
  for (int i = 0; i < 64; i++) ASSERT_EQ(i, box.AddItem(new DATAENTRY(IDC_NAME, &variables[i], 5)));
  ASSERTWATCH watch;
  EXPECT_EQ(-1, box.AddItem(new DATAENTRY(IDC_NAME, &variables[64], 5)));
  EXPECT_EQ("this->Howmany < this->Max", watch.Last());
  EXPECT_EQ(64, box.Howmany);
}

TEST_F(ItemsTest, SubDialogsTakePartInPutGetAndCancel) {
  STRING own("own"), sub("sub");
  DATADIALOGBOX box(DLG_DATA, nullptr);
  DATADIALOG* child = new DATADIALOG(DLG_SUB, box.Hwnd());
  ASSERT_EQ(0, box.AddSubDialog(child, 7));
  child->AddItem(new DATAENTRY(IDC_SUBENTRY, &sub, 20));
  box.AddItem(new DATAENTRY(IDC_FOLDER, &own, 20));
  box.Put();
  EXPECT_EQ("sub", TextOf(child->Hwnd(), IDC_SUBENTRY));
  SetDlgItemTextA(child->Hwnd(), IDC_SUBENTRY, "typed in the child");
  SetDlgItemTextA(box.Hwnd(), IDC_FOLDER, "typed in the box");
  box.Get();
  EXPECT_STREQ("typed in the child", sub.Safe());
  EXPECT_STREQ("typed in the box", own.Safe());

  SetDlgItemTextA(child->Hwnd(), IDC_SUBENTRY, "cancelled");
  box.OnButton(IDCANCEL);
  box.Get();
  EXPECT_STREQ("typed in the child", sub.Safe());
  EXPECT_FALSE(child->Accept);
  Pump();  // the posted end of a run that never started

  for (int i = 1; i < 16; i++) ASSERT_EQ(i, box.AddSubDialog(new DATADIALOG(DLG_SUB, box.Hwnd()), i));
  ASSERTWATCH watch;
  EXPECT_EQ(-1, box.AddSubDialog(new DATADIALOG(DLG_SUB, box.Hwnd()), 16));
  EXPECT_EQ("this->SubCount < this->SubMax", watch.Last());
}

// Records when it is deleted and whether the dialog window was still there.
class PROBEITEM : public DATAITEM {
 public:
  PROBEITEM(int id, std::vector<int>* order, HWND* dialog, std::vector<bool>* windowAlive)
      : DATAITEM(id, nullptr), Order(order), Dialog(dialog), WindowAlive(windowAlive) {}
  ~PROBEITEM() override {
    Order->push_back(Id);
    WindowAlive->push_back(IsWindow(*Dialog) != FALSE);
  }
  void Put(HWND) override {}
  void Get() override {}

 private:
  std::vector<int>* Order;
  HWND* Dialog;
  std::vector<bool>* WindowAlive;
};

TEST_F(ItemsTest, DestructionTakesTheWindowFirstThenTheItemsLastToFirst) {
  std::vector<int> order;
  std::vector<bool> alive;
  HWND window = nullptr;
  DATADIALOGBOX* box = new DATADIALOGBOX(DLG_DATA, nullptr);
  window = box->Hwnd();
  for (int id : {1, 2, 3}) box->AddItem(new PROBEITEM(id, &order, &window, &alive));
  delete box;
  EXPECT_EQ((std::vector<int>{3, 2, 1}), order);
  EXPECT_EQ((std::vector<bool>{false, false, false}), alive);
}
}  // namespace
