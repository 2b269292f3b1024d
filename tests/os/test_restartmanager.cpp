// RESTARTMANAGER over the stand-in library (which names the running programs whose .exe is
// registered), over Wine's own library (which names nobody) and over no library at all.
#include <gtest/gtest.h>

#include <vector>

#include "os/restartmanager.h"
#include "tests/support/testfiles.h"
#include "tests/tools/pilot/pilot_client.h"

namespace {

struct HOLDERRUN {
  PROCESS_INFORMATION Process = {};
  // Started, and waited for until its window exists (it then writes its log line).
  HOLDERRUN() {
    const char log[] = "restartmanager-holder.log";
    DeleteFileA(log);
    SetEnvironmentVariableA("OXLAN_HOLDER_LOG", log);
    std::string line = "\"" + PilotProgramPath("holder.exe") + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                               &Process));
    for (int i = 0; i < 200 && ReadFile(log).empty(); i++) Sleep(50);
    EXPECT_FALSE(ReadFile(log).empty()) << "the holder did not start";
    SetEnvironmentVariableA("OXLAN_HOLDER_LOG", nullptr);
  }
  ~HOLDERRUN() {
    TerminateProcess(Process.hProcess, 0);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }
  bool Ended(DWORD waitMs = 0) const { return WaitForSingleObject(Process.hProcess, waitMs) == WAIT_OBJECT_0; }
};

TEST(RestartManager, StandInNamesClosesAndRestartsTheHolder) {
  HOLDERRUN holder;
  ASSERT_FALSE(holder.Ended(200));
  RESTARTMANAGER rm(STRING(PilotProgramPath("rmstandin.dll").c_str()));
  ASSERT_TRUE(rm.Available());
  ASSERT_TRUE(rm.Register({STRING(PilotProgramPath("holder.exe").c_str()),
                           STRING(PilotProgramPath("holderlib.dll").c_str())}));
  std::vector<RMPROGRAM> programs;
  ASSERT_TRUE(rm.List(&programs));
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].ProcessId, holder.Process.dwProcessId);
  EXPECT_STREQ(programs[0].Name.Safe(), "holder.exe");

  ASSERT_TRUE(rm.Shutdown(false));
  EXPECT_TRUE(holder.Ended(5000));
  ASSERT_TRUE(rm.List(&programs));
  EXPECT_TRUE(programs.empty());

  ASSERT_TRUE(rm.Restart());
  for (int i = 0; i < 100 && programs.empty(); i++) {
    Sleep(50);
    rm.List(&programs);
  }
  ASSERT_EQ(programs.size(), 1u) << "not started again";
  HANDLE again = OpenProcess(PROCESS_TERMINATE, FALSE, programs[0].ProcessId);
  ASSERT_TRUE(again);
  TerminateProcess(again, 0);
  CloseHandle(again);
}

TEST(RestartManager, SystemLibraryAndMissingLibrary) {
  HOLDERRUN holder;
  STRING system = RESTARTMANAGER::SystemLibrary();
  ASSERT_TRUE(system.HasText());
  EXPECT_NE(std::string(system.Safe()).find("\\rstrtmgr.dll"), std::string::npos);
  // Wine's library runs a session but knows nobody that holds a file.
  RESTARTMANAGER wine(system);
  ASSERT_TRUE(wine.Available());
  EXPECT_TRUE(wine.Register({STRING(PilotProgramPath("holder.exe").c_str())}));
  std::vector<RMPROGRAM> programs;
  EXPECT_TRUE(wine.List(&programs));
  EXPECT_TRUE(programs.empty());

  RESTARTMANAGER none(STRING(PilotProgramPath("no-such-rstrtmgr.dll").c_str()));
  EXPECT_FALSE(none.Available());
  EXPECT_FALSE(none.Register({STRING("C:\\x.exe")}));
  EXPECT_FALSE(none.List(&programs));
  EXPECT_FALSE(none.Shutdown(true));
  EXPECT_FALSE(holder.Ended());
}

}  // namespace
