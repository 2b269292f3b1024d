// Shared set-up of the data dialog tests: the templates of dialogres.dll as the resource module,
// and helpers that pump messages and read the state of a dialog's controls.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "tests/tools/dialogres/dialogres.h"
#include "toolkit/datadialogs.h"
#include "tests/support/assertwatch.h"

// Loads dialogres.dll from beside the test program once and makes it the resource module.
inline bool UseDialogResources() {
  static HMODULE module = nullptr;
  if (!module) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n);
    dir = dir.substr(0, dir.find_last_of("\\/") + 1);
    module = LoadLibraryA((dir + "dialogres.dll").c_str());
  }
  if (module) gResourceModule = module;
  return module != nullptr;
}

// Delivers what is queued (for instance the creation notice that runs OnCreate).
inline void Pump() { WINDOW::WinProcessMessages(1000); }

inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
inline bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
inline std::string TextOf(HWND dialog, int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

class DataDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UseDialogResources()) << "dialogres.dll did not load"; }
};
