// Every dialog template of both language libraries at the screen's DPI: nothing outside its window,
// nothing overlapping, no text cut off, with the product's name put in as the program does. Run at
// 96 DPI with the other tests and at 144 and 192 DPI by dpishots.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "setup/pagepictures.h"
#include "tests/support/dialogtemplates.h"
#include "tests/support/layoutfaults.h"
#include "tests/support/testfolders.h"

namespace {

// The product's name where the program puts it, as the wizard does before a page is seen.
void NameProduct(HWND window) {
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[1024] = "";
    GetWindowTextA(c, text, sizeof text);
    std::string s = text;
    size_t at = s.find("$PROGRAM");
    if (at == std::string::npos) continue;
    SetWindowTextA(c, s.replace(at, 8, "Notely").c_str());
  }
}

TEST(DialogLayout, EveryTemplateFitsAtTheScreensDpi) {
  int dpi = PAGEPICTURES::ScreenDpi();
  for (const char* language : {"en", "de"}) {
    HMODULE library = LoadBeside(std::string(language) == "en" ? "setupenglish.dll" : "setupgerman.dll");
    ASSERT_TRUE(library) << language;
    int seen = 0;
    EXPECT_TRUE(ForEachTemplate(library, nullptr, [&](HWND dialog, int id) {
      HWND frame = (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) ? GetParent(dialog) : nullptr;
      HWND shown = frame ? frame : dialog;
      NameProduct(dialog);
      SetWindowPos(shown, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      ShowWindow(dialog, SW_SHOWNA);
      EXPECT_EQ(LayoutFaults(dialog), "") << language << " template " << id << " at " << dpi << " DPI";
      ShowWindow(shown, SW_HIDE);
      seen++;
    })) << language;
    EXPECT_GE(seen, 13) << language;
  }
}

}  // namespace
