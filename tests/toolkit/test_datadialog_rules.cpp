// Disable rules of data dialogs: every condition type on every kind of control, and the way
// rules enable, disable, show and hide their dependents as the controlling controls change.
#include <cstdio>
#include <vector>

#include "tests/toolkit/test_datadialog_fixture.h"

namespace {
const char* const kChoices[] = {"Alpha", "Beta", "Gamma"};

// A shown DLG_DATA dialog whose lists hold Alpha, Beta and Gamma.
class RulesTest : public DataDialogTest {
 protected:
  void SetUp() override {
    DataDialogTest::SetUp();
    dialog = new DATADIALOG(DLG_DATA, nullptr);
    ASSERT_TRUE(dialog->IsValid());
    for (int id : {IDC_LISTBOX, IDC_DROPLIST, IDC_DROPCOMBO, IDC_SIMPLECOMBO}) {
      LISTCONTROL list(dialog->Hwnd(), id);
      for (const char* c : kChoices) list.AddString(c);
    }
    dialog->Show(SW_SHOWNORMAL);
    Pump();
    char cwd[MAX_PATH + 1] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    directory = cwd;
    file = directory + "\\datadialog-rules.txt";
    FILE* f = fopen(file.c_str(), "w");
    if (f) fclose(f);
  }
  void TearDown() override {
    delete dialog;
    remove(file.c_str());
  }

  HWND Dlg() const { return dialog->Hwnd(); }

  // Puts a control into a state the way a user would, so that the dialog is notified:
  // "click" clicks a button, digits set a check state or a list selection, other text goes
  // into an entry ("<file>", "<dir>" and "<none>" stand for an existing file, this folder and
  // a missing file).
  void Act(int id, const std::string& state) {
    CONTROL control(Dlg(), id);
    if (control.IsClass("Button", -1, -1, -1)) {
      if (state == "click")
        SendMessageA(control.Hwnd(), BM_CLICK, 0, 0);
      else
        control.SetCheck(atoi(state.c_str()));
    } else if (control.IsClass("ListBox", -1, -1, -1) || control.IsClass("ComboBox", -1, -1, -1)) {
      LISTCONTROL(Dlg(), id).SetSelection(atoi(state.c_str()), true);
    } else {
      std::string text = state == "<file>" ? file
                         : state == "<dir>" ? directory
                         : state == "<none>" ? directory + "\\no-such-file.txt"
                                             : state;
      SetWindowTextA(control.Hwnd(), text.c_str());
    }
  }

  DATADIALOG* dialog = nullptr;
  std::string directory, file;
};

struct CONDITIONCASE {
  const char* What;
  int Control;
  const char* State;
  unsigned Type;
  const char* Value;
  bool Holds;
  bool Asserts;
};

const CONDITIONCASE kConditions[] = {
    {"check box checked, set", IDC_ICONBOX, "1", DDC_SET, "", true, false},
    {"check box unchecked, set", IDC_ICONBOX, "0", DDC_SET, "", false, false},
    {"check box unchecked, not set", IDC_ICONBOX, "0", DDC_NOTSET, "", true, false},
    {"check box checked, not set", IDC_ICONBOX, "1", DDC_NOTSET, "", false, false},
    {"auto radio checked", IDC_TYPICAL, "1", DDC_SET, "", true, false},
    {"auto radio unchecked, not set", IDC_TYPICAL, "0", DDC_NOTSET, "", true, false},
    {"plain check box checked", IDC_PLAINCHECK, "1", DDC_SET, "", true, false},
    {"plain radio checked", IDC_PLAINRADIO, "1", DDC_SET, "", true, false},
    {"3-state checked", IDC_THREESTATE, "1", DDC_SET, "", true, false},
    {"3-state indeterminate is not checked", IDC_THREESTATE, "2", DDC_SET, "", false, false},
    {"3-state indeterminate, not set", IDC_THREESTATE, "2", DDC_NOTSET, "", true, false},
    {"button with a text condition", IDC_ICONBOX, "1", DDC_EQUAL, "1", false, true},
    {"button with an index condition", IDC_ICONBOX, "1", DDC_INDEX, "1", false, true},
    {"always, on a button", IDC_ICONBOX, "0", DDC_ALWAYS, "", true, false},
    {"never, on a button", IDC_ICONBOX, "1", DDC_NEVER, "", false, false},
    {"list text equal, case ignored", IDC_LISTBOX, "1", DDC_EQUAL, "bETA", true, false},
    {"list text different", IDC_LISTBOX, "1", DDC_DIFFERENT, "Beta", false, false},
    {"list text different, other text", IDC_LISTBOX, "1", DDC_DIFFERENT, "Alpha", true, false},
    {"list index equal", IDC_LISTBOX, "1", DDC_INDEX, "1", true, false},
    {"list index different", IDC_LISTBOX, "1", DDC_NOTINDEX, "1", false, false},
    {"list without selection has empty text", IDC_LISTBOX, "-1", DDC_EQUAL, "", true, false},
    {"list without selection has index -1", IDC_LISTBOX, "-1", DDC_INDEX, "-1", true, false},
    {"list with a check condition", IDC_LISTBOX, "1", DDC_SET, "", false, true},
    {"list with a file condition", IDC_LISTBOX, "1", DDC_FILE, "", false, true},
    {"drop-down list text", IDC_DROPLIST, "2", DDC_EQUAL, "gamma", true, false},
    {"drop-down list index", IDC_DROPLIST, "2", DDC_INDEX, "2", true, false},
    {"drop-down combo text", IDC_DROPCOMBO, "0", DDC_EQUAL, "ALPHA", true, false},
    {"drop-down combo index different", IDC_DROPCOMBO, "0", DDC_NOTINDEX, "0", false, false},
    {"always, on a list", IDC_DROPLIST, "0", DDC_ALWAYS, "", true, false},
    {"entry empty, set", IDC_FOLDER, "", DDC_SET, "", false, false},
    {"entry empty, not set", IDC_FOLDER, "", DDC_NOTSET, "", true, false},
    {"entry with text, set", IDC_FOLDER, "abc", DDC_SET, "", true, false},
    {"entry text equal, case ignored", IDC_FOLDER, "abc", DDC_EQUAL, "ABC", true, false},
    {"entry text different", IDC_FOLDER, "abc", DDC_DIFFERENT, "abc", false, false},
    {"entry text different, other text", IDC_FOLDER, "abc", DDC_DIFFERENT, "abd", true, false},
    {"entry names a file", IDC_FOLDER, "<file>", DDC_FILE, "", true, false},
    {"entry names a file, no file", IDC_FOLDER, "<file>", DDC_NOFILE, "", false, false},
    {"entry names a missing file", IDC_FOLDER, "<none>", DDC_FILE, "", false, false},
    {"entry names a missing file, no file", IDC_FOLDER, "<none>", DDC_NOFILE, "", true, false},
    {"entry names a directory", IDC_FOLDER, "<dir>", DDC_DIRECTORY, "", true, false},
    {"entry names a directory, no directory", IDC_FOLDER, "<dir>", DDC_NODIRECTORY, "", false, false},
    {"entry names a file, not a directory", IDC_FOLDER, "<file>", DDC_DIRECTORY, "", false, false},
    {"entry names a file, no directory", IDC_FOLDER, "<file>", DDC_NODIRECTORY, "", true, false},
    {"entry with an index condition", IDC_FOLDER, "1", DDC_INDEX, "1", false, true},
    {"never, on an entry", IDC_FOLDER, "", DDC_NEVER, "", false, false},
    {"plain text is no bound kind", IDC_STATICTEXT, "", DDC_NOTSET, "", false, false},
    {"always, on plain text", IDC_STATICTEXT, "", DDC_ALWAYS, "", true, false},
    {"simple combo is no list kind", IDC_SIMPLECOMBO, "1", DDC_INDEX, "1", false, false},
    {"missing control", 999, "", DDC_SET, "", false, true},
    {"missing control, always", 999, "", DDC_ALWAYS, "", true, true},
};

TEST_F(RulesTest, EveryConditionOnEveryControlKind) {
  for (const CONDITIONCASE& c : kConditions) {
    SCOPED_TRACE(c.What);
    if (c.Control != 999) Act(c.Control, c.State);
    DISABLEITEM rule;
    rule.DependentDialog = Dlg();
    rule.DependentId = IDOK;
    rule.ControllingDialog = Dlg();
    rule.ControllingId = c.Control;
    rule.Flags = c.Type;
    rule.Value = c.Value;
    ASSERTWATCH watch;
    EXPECT_EQ(c.Holds, dialog->EvaluateCondition(rule));
    EXPECT_EQ(c.Asserts ? 1 : 0, watch.Count()) << watch.Last();
    if (c.Asserts) {
      EXPECT_EQ(c.Control == 999 ? "cdepend.IsValid()" : "FALSE", watch.Last());
    }
  }
}

struct RULE {
  int Dependent;
  int Controlling;
  unsigned Flags;
  const char* Value;
};
// One user action and the dependent control's state after it.
struct STEP {
  int Control;
  const char* State;
  bool Enabled;
  bool Visible;
};
struct RULECASE {
  const char* What;
  std::vector<RULE> Rules;
  std::vector<STEP> Steps;
};

const RULECASE kRuleCases[] = {
    {"entry empty disables a button",
     {{IDC_BROWSE, IDC_FOLDER, DDC_NOTSET, ""}},
     {{IDC_FOLDER, "C:\\x", true, true}, {IDC_FOLDER, "", false, true}, {IDC_FOLDER, "y", true, true}}},
    {"checked box disables a button",
     {{IDC_BROWSE, IDC_ICONBOX, DDC_SET, ""}},
     {{IDC_ICONBOX, "click", false, true}, {IDC_ICONBOX, "click", true, true}}},
    {"a list index disables an entry",
     {{IDC_NAME, IDC_LISTBOX, DDC_INDEX, "1"}},
     {{IDC_LISTBOX, "1", false, true}, {IDC_LISTBOX, "0", true, true}, {IDC_LISTBOX, "-1", true, true}}},
    {"show/hide hides an entry together with its label",
     {{IDC_NAME, IDC_ICONBOX, DDC_SET | DDF_SHOWHIDE, ""}},
     {{IDC_ICONBOX, "1", true, false}, {IDC_ICONBOX, "0", true, true}}},
    {"show/hide of a button",
     {{IDC_EXTRA, IDC_FOLDER, DDC_EQUAL | DDF_SHOWHIDE, "hide"}},
     {{IDC_FOLDER, "hide", true, false}, {IDC_FOLDER, "hid", true, true}}},
    {"a control parent is hidden, not disabled",
     {{IDC_PANEL, IDC_ICONBOX, DDC_SET, ""}},
     {{IDC_ICONBOX, "1", true, false}, {IDC_ICONBOX, "0", true, true}}},
    {"a click on one radio button updates rules on the other",
     {{IDC_NAME, IDC_CUSTOM, DDC_SET, ""}},
     {{IDC_CUSTOM, "click", false, true}, {IDC_TYPICAL, "click", true, true},
      {IDC_CUSTOM, "click", false, true}}},
    {"two rules: one holding is enough",
     {{IDC_EXTRA, IDC_ICONBOX, DDC_SET, ""}, {IDC_EXTRA, IDC_FOLDER, DDC_NOTSET, ""}},
     {{IDC_FOLDER, "x", true, true}, {IDC_ICONBOX, "1", false, true}, {IDC_FOLDER, "", false, true},
      {IDC_ICONBOX, "0", false, true}, {IDC_FOLDER, "x", true, true}}},
    {"two rules with the all-rules flag: both must hold",
     {{IDC_EXTRA, IDC_ICONBOX, DDC_SET | DDF_ALLRULES, ""},
      {IDC_EXTRA, IDC_FOLDER, DDC_NOTSET | DDF_ALLRULES, ""}},
     {{IDC_FOLDER, "x", true, true}, {IDC_ICONBOX, "1", true, true}, {IDC_FOLDER, "", false, true},
      {IDC_ICONBOX, "0", true, true}, {IDC_FOLDER, "x", true, true}}},
    {"an unrelated control leaves the dependent alone",
     {{IDC_BROWSE, IDC_FOLDER, DDC_NOTSET, ""}},
     {{IDC_FOLDER, "", false, true}, {IDC_ICONBOX, "click", false, true}, {IDC_NAME, "z", false, true}}},
};

TEST_F(RulesTest, RulesFollowTheirControllingControls) {
  for (const RULECASE& c : kRuleCases) {
    SCOPED_TRACE(c.What);
    delete dialog;
    SetUp();
    for (const RULE& r : c.Rules)
      ASSERT_GE(dialog->AddDisableItem(nullptr, r.Dependent, nullptr, r.Controlling, r.Flags, r.Value), 0);
    int dependent = c.Rules[0].Dependent;
    for (size_t i = 0; i < c.Steps.size(); i++) {
      const STEP& s = c.Steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + ": " + std::to_string(s.Control) + " " + s.State);
      Act(s.Control, s.State);
      EXPECT_EQ(s.Enabled, Enabled(Dlg(), dependent));
      EXPECT_EQ(s.Visible, Visible(Dlg(), dependent));
      // An entry's label follows the entry's visibility.
      if (GetDlgItem(Dlg(), dependent + 55000)) {
        EXPECT_EQ(s.Visible, Visible(Dlg(), dependent + 55000));
      }
    }
  }
}

TEST_F(RulesTest, EveryKeystrokeReevaluatesTheRule) {
  ASSERT_GE(dialog->AddDisableItem(nullptr, IDC_BROWSE, nullptr, IDC_FOLDER, DDC_NOTSET, ""), 0);
  HWND entry = GetDlgItem(Dlg(), IDC_FOLDER);
  Act(IDC_FOLDER, "");
  ASSERT_FALSE(Enabled(Dlg(), IDC_BROWSE));
  struct {
    WPARAM Key;
    bool Enabled;
  } keys[] = {{'C', true}, {':', true}, {VK_BACK, true}, {VK_BACK, false}, {'D', true}, {VK_BACK, false}};
  for (const auto& k : keys) {
    SendMessageA(entry, WM_CHAR, k.Key, 1);
    EXPECT_EQ(k.Enabled, Enabled(Dlg(), IDC_BROWSE)) << "after key " << (int)k.Key << ", text \""
                                                     << TextOf(Dlg(), IDC_FOLDER) << "\"";
  }
}

TEST_F(RulesTest, OnlyClicksSelectionsAndEditsApplyRulesButTheCallbackSeesAll) {
  struct SEEN {
    std::vector<int> Codes;
    HWND Dialog = nullptr;
  } seen;
  // The dialog outlives `seen`: the notifications of its closing in TearDown must not reach it.
  struct UNHOOK {
    DATADIALOG* Dialog;
    ~UNHOOK() { Dialog->ChangeCallback = nullptr; }
  } unhook{dialog};
  dialog->ChangeUserData = (INT_PTR)&seen;
  dialog->ChangeCallback = [](INT_PTR data, HWND dlg, int code, CONTROL&) {
    SEEN* s = reinterpret_cast<SEEN*>(data);
    s->Codes.push_back(code);
    s->Dialog = dlg;
    return 0;
  };
  ASSERT_GE(dialog->AddDisableItem(nullptr, IDC_BROWSE, nullptr, IDC_ICONBOX, DDC_SET, ""), 0);
  // The box changes without telling anyone; a focus notification does not apply the rule.
  SendDlgItemMessageA(Dlg(), IDC_ICONBOX, BM_SETCHECK, BST_CHECKED, 0);
  CONTROL icon(Dlg(), IDC_ICONBOX);
  for (int code : {BN_SETFOCUS, BN_KILLFOCUS, 0x200}) {
    dialog->UpdateDependencies(code, icon, 0);
    EXPECT_TRUE(Enabled(Dlg(), IDC_BROWSE)) << "code " << code;
  }
  dialog->UpdateDependencies(BN_CLICKED, icon, 0);
  EXPECT_FALSE(Enabled(Dlg(), IDC_BROWSE));
  EXPECT_EQ((std::vector<int>{BN_SETFOCUS, BN_KILLFOCUS, 0x200, BN_CLICKED}), seen.Codes);
  EXPECT_EQ(Dlg(), seen.Dialog);
}

TEST_F(RulesTest, RulesReachControlsOfOtherDialogs) {
  // A child dialog holds the dependent; the controlling box lives in the main dialog.
  DATADIALOG* sub = new DATADIALOG(DLG_SUB, Dlg());
  ASSERT_TRUE(sub->IsValid());
  ASSERT_GE(dialog->AddDisableItem(sub->Hwnd(), IDC_SUBENTRY, nullptr, IDC_ICONBOX, DDC_SET, ""), 0);
  Act(IDC_ICONBOX, "1");
  EXPECT_FALSE(Enabled(sub->Hwnd(), IDC_SUBENTRY));
  Act(IDC_ICONBOX, "0");
  EXPECT_TRUE(Enabled(sub->Hwnd(), IDC_SUBENTRY));
  delete sub;
}

TEST_F(RulesTest, TheRuleTableHoldsSixtyFourRules) {
  for (int i = 0; i < 64; i++)
    ASSERT_EQ(i, dialog->AddDisableItem(nullptr, IDC_BROWSE, nullptr, IDC_ICONBOX, DDC_NEVER, ""));
  ASSERTWATCH watch;
  EXPECT_EQ(-1, dialog->AddDisableItem(nullptr, IDC_BROWSE, nullptr, IDC_ICONBOX, DDC_ALWAYS, ""));
  EXPECT_EQ(1, watch.Count());
  EXPECT_EQ("this->DisableItemCount<ARRAYMAX(this->DisableItems)", watch.Last());
  EXPECT_EQ(64, dialog->DisableItemCount);
  // The refused rule is not there: the never-holding ones keep the button enabled.
  Act(IDC_ICONBOX, "1");
  EXPECT_TRUE(Enabled(Dlg(), IDC_BROWSE));
}
}  // namespace
