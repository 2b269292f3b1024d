// Test programs of the library: failed assertions are recorded and counted, never asked.
#include <gtest/gtest.h>

#include "frame/oxlan.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  LogitOption("/NOASSERT");
  return RUN_ALL_TESTS();
}
