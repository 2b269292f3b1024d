// The access keys of every dialog template in both language libraries: no two controls that
// share a window share a mnemonic. A wizard page shares the window with the frame's Back, Next
// and Cancel, so those count on every page; the texts the program puts on controls at run time
// count as well.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "resources/strings.h"
#include "tests/support/dialogtemplates.h"
#include "tests/support/testfolders.h"

namespace {

INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The key a text gives Alt ("&&" is a plain ampersand), lower-case; 0 for none.
char Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); i++) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      i++;
      continue;
    }
    char key[2] = {text[i + 1], 0};
    CharLowerA(key);
    return key[0];
  }
  return 0;
}

// A control whose text can carry an access key: buttons of every kind and statics that do not
// show their text as written.
bool TakesMnemonic(HWND control) {
  char cls[32] = "";
  GetClassNameA(control, cls, sizeof cls);
  LONG style = GetWindowLongA(control, GWL_STYLE);
  if (lstrcmpiA(cls, "Button") == 0) return true;
  return lstrcmpiA(cls, "Static") == 0 && (style & SS_TYPEMASK) <= SS_SIMPLE && !(style & SS_NOPREFIX);
}

struct KEYED {
  std::string where;  // "page 2001 control 401"
  std::string text;
};

// The mnemonics of `dialog`'s controls, each with the control that has it.
void Collect(HWND dialog, const std::string& name, std::multimap<char, KEYED>* keys) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!TakesMnemonic(c)) continue;
    char text[512] = "";
    GetWindowTextA(c, text, sizeof text);
    char key = Mnemonic(text);
    if (key) keys->insert({key, {name + " control " + std::to_string(GetDlgCtrlID(c)), text}});
  }
}

std::string Clashes(const std::multimap<char, KEYED>& keys) {
  std::string clashes;
  for (auto at = keys.begin(); at != keys.end(); at = keys.upper_bound(at->first)) {
    if (keys.count(at->first) < 2) continue;
    clashes += std::string("'") + at->first + "':";
    auto range = keys.equal_range(at->first);
    for (auto k = range.first; k != range.second; ++k) clashes += " " + k->second.where + " \"" + k->second.text + "\"";
    clashes += "\n";
  }
  return clashes;
}

TEST(Mnemonics, NoTwoControlsOfAWindowShareOneInEitherLanguage) {
  HWND parent = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  for (const char* name : {"setupenglish.dll", "setupgerman.dll"}) {
    HMODULE library = LoadBeside(name);
    ASSERT_TRUE(library) << name;
    // The frame's buttons, with Cancel also as it reads on the last page.
    HWND frame = CreateDialogParamA(library, MAKEINTRESOURCEA(IDD_SETUPFRAME), nullptr, NoProc, 0);
    ASSERT_TRUE(frame) << name;
    std::multimap<char, KEYED> frameKeys;
    Collect(frame, "frame", &frameKeys);
    EXPECT_NE(frameKeys.size(), 0u) << name << ": Back and Next have access keys";
    char close = Mnemonic(LibraryText(library, IDS_WIZARD_CLOSE));
    if (close) frameKeys.insert({close, {"frame's Close", LibraryText(library, IDS_WIZARD_CLOSE)}});
    EXPECT_EQ(Clashes(frameKeys), "") << name;
    DestroyWindow(frame);

    // The frame, the pages of install, removal and the product hooks, and the mail dialog.
    int seen = 0;
    EXPECT_TRUE(ForEachTemplate(library, parent, [&](HWND dialog, int id) {
      seen++;
      std::multimap<char, KEYED> keys;
      Collect(dialog, "dialog " + std::to_string(id), &keys);
      // A wizard page lives inside the frame beside its buttons.
      if (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) keys.insert(frameKeys.begin(), frameKeys.end());
      EXPECT_EQ(Clashes(keys), "") << name;
    })) << name;
    EXPECT_GE(seen, 13) << name;
  }
  DestroyWindow(parent);
}

TEST(Mnemonics, TheKeyOfAText) {
  struct {
    const char* text;
    char key;
  } cases[] = {{"&Next >", 'n'}, {"B&rowse...", 'r'}, {"Save && &quit", 'q'},
               {"Tom && Jerry", 0}, {"No key", 0},    {"Trailing &", 0}};
  for (const auto& c : cases) EXPECT_EQ(Mnemonic(c.text), c.key) << c.text;
}

}  // namespace
