// The close policy of a run from CloseApplications and the close switches.
#include <gtest/gtest.h>

#include "setup/filesinuse.h"

namespace {

TEST(FilesInUse, PolicyFromKeyAndSwitches) {
  struct Case {
    const char* configured;  // null: the key is absent
    bool noClose, close, force;
    CLOSEPOLICY expected;
  } cases[] = {
      {nullptr, false, false, false, CLOSE_GRACEFUL},
      {"0", false, false, false, CLOSE_NEVER},
      {"1", false, false, false, CLOSE_GRACEFUL},
      {" 2 ", false, false, false, CLOSE_FORCE},
      {"7", false, false, false, CLOSE_GRACEFUL},
      {"", false, false, false, CLOSE_GRACEFUL},
      // A switch wins over the key; not closing wins over closing, force over graceful.
      {"2", true, false, false, CLOSE_NEVER},
      {"0", false, true, false, CLOSE_GRACEFUL},
      {"0", false, false, true, CLOSE_FORCE},
      {nullptr, true, true, true, CLOSE_NEVER},
      {"0", false, true, true, CLOSE_FORCE},
  };
  for (const Case& c : cases) {
    STRING configured = c.configured ? STRING(c.configured) : STRING();
    EXPECT_EQ(FILESINUSE::Policy(configured, c.noClose, c.close, c.force), c.expected)
        << (c.configured ? c.configured : "<absent>") << " " << c.noClose << c.close << c.force;
  }
}

}  // namespace
