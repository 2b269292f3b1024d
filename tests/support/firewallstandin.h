// The firewall stand-in (tests/tools/fwstandin) in place of the platform's firewall objects:
// their class ids point at the stand-in's library until TearDown puts the earlier ones back.
#pragma once

#include <gtest/gtest.h>

#include <string>

class FIREWALLSTANDIN : public testing::Environment {
 public:
  explicit FIREWALLSTANDIN(const std::string& dll) : Dll(dll) {}
  // Fails the running test when the library is missing or a class id cannot be written.
  void SetUp() override;
  void TearDown() override;

 private:
  std::string Dll;
  std::string Saved[2];
};
