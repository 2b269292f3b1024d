// A KIV6 removal as the system's software list runs it (setup.exe -remove KIV6 -final) with
// remove-everything chosen: the built-in hook asks about the user's data folder only when its
// last component contains "KIV" and it is a folder of its own, and deletes it on Yes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/hooks/kivfixture.h"
#include "tests/setup/setupchild.h"

namespace {

const char kRecord[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KIV6";

TEST(KivRemoval, DataFolderQuestionWithRemoveEverything) {
  struct {
    const char* name;
    const char* dataFolder;  // below the test's folder; "<windows>" below the Windows folder
    const char* answer;      // the answer to the data-folder question; null: none asked
    bool deleted;
  } cases[] = {
      {"KIV in the folder's name, yes", "kivremoval_docs\\KIV6 Files", "yes", true},
      {"KIV in the folder's name, no", "kivremoval_docs\\My KIV", "no", false},
      {"a folder named Data is not asked about", "kivremoval_kiv6\\Data", nullptr, false},
      {"a KIV folder in the Windows folder is not asked about", "<windows>\\KIV6 Files", nullptr, false},
  };
  for (const auto& c : cases) {
    std::string dir = MakeFolder("kivremoval");
    kivtest::PutFile(dir + "\\kiv.exe", "program");
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    std::string data = std::string(c.dataFolder).compare(0, 9, "<windows>") == 0
                           ? windows + std::string(c.dataFolder + 9)
                           : CurrentDir() + "\\" + c.dataFolder;
    RemoveTree(data);
    kivtest::WriteTree(data, {{"Options\\standard.cfg", "x"}, {"Script\\a.rex", "y"}});
    kivtest::DeleteKey(HKEY_LOCAL_MACHINE, kRecord);
    kivtest::SetText(HKEY_LOCAL_MACHINE, kRecord, "AppName", "KIV");
    kivtest::SetText(HKEY_LOCAL_MACHINE, kRecord, "UninstallPath", dir);
    kivtest::SetText(HKEY_LOCAL_MACHINE, kRecord, "UninstallFiles", "kiv.exe");
    kivtest::SetText(HKEY_CURRENT_USER, "Software\\OxLan\\KIV6", "%KIVFILES%", data);
    // No mail setting in the record: the wizard begins with the remove-mode page.
    std::string script = "wait \"KIV Uninstall\" 20; check 402; click 149; "
                         "answer yes \"KIV Uninstall\" 10; ";
    if (c.answer)
      script += std::string("answer ") + c.answer + " \"KIV Uninstall\" 20; ";
    script += "wait \"KIV Uninstall\" 10; expect 666 \"KIV has been removed\" 30; "
              "click 2; exit 0 20";
    PILOTRUN run = RunSetup(dir, "-remove KIV6 -final", script);
    ExpectRun(run, 0, c.name);
    if (c.answer) {
      EXPECT_NE(run.Report.find(data), std::string::npos) << c.name << "\n" << run.Report;
    }
    EXPECT_EQ(Exists(data), !c.deleted) << c.name << "\n" << run.Report;
    EXPECT_FALSE(Exists(dir + "\\kiv.exe")) << c.name;
    RemoveTree(data);
  }
}

}  // namespace
