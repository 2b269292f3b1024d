#include "tests/support/testpeers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"

std::string Env(const char* name) {
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  return n > 0 && n < sizeof buf ? std::string(buf) : std::string();
}

std::string Peer(const char* mode) {
  std::string port = Env((std::string("OXLAN_NET_") + mode).c_str());
  EXPECT_FALSE(port.empty()) << "run through tests/tools/netpeers/netpeers.py";
  return "127.0.0.1:" + port;
}

std::string PeerRecord(const std::string& name) { return Env("OXLAN_NET_DIR") + "\\" + name; }

std::string ReadRecord(const std::string& name) {
  std::string path = PeerRecord(name);
  for (int i = 0; i < 300 && !Exists(path); i++) Sleep(10);
  Sleep(50);
  return ReadFile(path, "<missing " + name + ">");
}

int CountRecords(const std::string& prefix, const char* suffix) {
  int n = 0;
  while (Exists(PeerRecord(prefix + "-" + std::to_string(n + 1) + suffix))) n++;
  return n;
}
