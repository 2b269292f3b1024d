// A crash with the largest dump kind: the offer is accepted, the dump lands on the desktop as
// valid gzip holding a minidump, the plain file is gone and the report page is opened.
#include <gtest/gtest.h>

#include "tests/frame/test_crash_fixture.h"

namespace {

TEST(CrashReport, FullDumpIsCompressedOnTheDesktop) {
  const std::string base = "CRASHMAXI100";
  RemoveDumps(base);
  std::string log = CrashHere("crash-full.log");
  remove(log.c_str());
  // The level is only ever raised: the later /CRASHDUMP (level 2) leaves it at 4.
  PILOTRUN run = PilotRun(CrashChild("-MODE crash -NAME CrashMaxi /CRASHDUMP:4 /CRASHDUMP \"/LOGIT:" + log + "\""),
                          "answer yes CrashMaxi 60; exit 3221225477 420", 480000);
  EXPECT_EQ(run.PilotExit, 0) << run.Report;
  EXPECT_EQ(run.ChildExit, kAccessViolation);
  std::string name = "OxLan.CrashInfo." + base + "." + DumpUser() + ".MAXI.dmp";
  EXPECT_NE(run.Report.find("Filename: " + name), std::string::npos) << run.Report;
  EXPECT_EQ(Dumps(base), std::vector<std::string>{name + ".gz"}) << "only the compressed dump stays";
  long long size = 0;
  EXPECT_EQ(GunzipHead(Desktop() + name + ".gz", &size), "MDMP");
  EXPECT_GT(size, 1000000) << "a full-memory dump";

  std::string text = ReadFile(log);
  EXPECT_NE(text.find("OXLANAPP::WriteDumpToFileHandler dump file written (" + Desktop() + name + ")"),
            std::string::npos) << text;
  EXPECT_NE(text.find("/common/crashreport.php?filename=" + name), std::string::npos) << text;
  EXPECT_NE(text.find("OXLANAPP::WriteDumpToFileHandler finished"), std::string::npos);
  RemoveDumps(base);
  remove(log.c_str());
}

}  // namespace
