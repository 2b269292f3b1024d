// The removal's texts and page templates in both language libraries: every string the removal
// shows, with the placeholders it fills, and the controls each page binds.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/tools/pilot/pilot_client.h"

namespace {

std::string Text(HMODULE library, int id) {
  char buf[1024] = "";
  int n = LoadStringA(library, (UINT)id, buf, sizeof buf);
  return std::string(buf, n > 0 ? (size_t)n : 0);
}

INT_PTR CALLBACK NoProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(RemovalResources, TextsAndPagesInBothLanguages) {
  struct TEXT {
    int id;
    const char* mustContain;  // a placeholder the removal fills, or null
  } texts[] = {
      {2901, "OxLan"}, {2989, "$PROGRAM"}, {2997, nullptr}, {2932, nullptr}, {2933, nullptr},
      {2934, nullptr}, {2935, nullptr},    {2936, nullptr}, {2937, nullptr}, {2938, nullptr},
      {2939, nullptr}, {3008, nullptr},    {3009, nullptr},
  };
  struct PAGE {
    int id;
    int controls[3];
  } pages[] = {{2013, {202, 110, 0}}, {2014, {401, 402, 0}}, {2015, {901, 201, 202}}};
  // Pages are child templates: they need a window to live in.
  HWND parent = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(parent);
  for (const char* name : {"setupenglish.dll", "setupgerman.dll"}) {
    HMODULE library = LoadLibraryA(PilotProgramPath(name).c_str());
    ASSERT_TRUE(library) << name;
    for (const TEXT& t : texts) {
      std::string text = Text(library, t.id);
      EXPECT_FALSE(text.empty()) << name << " " << t.id;
      if (t.mustContain) {
        EXPECT_NE(text.find(t.mustContain), std::string::npos) << name << " " << t.id;
      }
    }
    // The remove-everything question names the program and the folder across its two halves.
    std::string question = Text(library, 3008) + Text(library, 3009);
    EXPECT_NE(question.find("$PROGRAM"), std::string::npos) << name;
    EXPECT_NE(question.find("$DIR"), std::string::npos) << name;
    for (const PAGE& page : pages) {
      HWND dialog = CreateDialogParamA(library, MAKEINTRESOURCEA(page.id), parent, NoProc, 0);
      ASSERT_TRUE(dialog) << name << " " << page.id;
      EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) << name << " " << page.id;
      for (int id : page.controls) {
        if (id == 0) continue;
        EXPECT_TRUE(GetDlgItem(dialog, id)) << name << " " << page.id << " control " << id;
      }
      DestroyWindow(dialog);
    }
    FreeLibrary(library);
  }
  DestroyWindow(parent);
}

}  // namespace
