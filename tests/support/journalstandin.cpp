#include "tests/support/journalstandin.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <set>

#include "setup/journalfolder.h"

const char kAdministratorsFolder[] = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
const char kUsersFolder[] = "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;0x1200a9;;;BU)";

namespace {

std::set<std::string> gPlanted;

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

bool StandIn(const STRING& folder, unsigned long* attributes, std::string* descriptor) {
  *attributes = GetFileAttributesA(folder.Safe());
  if (*attributes == INVALID_FILE_ATTRIBUTES) return false;
  *descriptor = SecurityDescriptor(gPlanted.count(Lower(folder.Safe())) ? kUsersFolder : kAdministratorsFolder);
  return true;
}

struct StandInEnvironment : ::testing::Environment {
  void SetUp() override { JOURNALFOLDER::SetQuery(StandIn); }
  void TearDown() override { JOURNALFOLDER::SetQuery(nullptr); }
};

}  // namespace

void UseJournalFolderStandIn() {
  static bool added = false;
  if (!added) ::testing::AddGlobalTestEnvironment(new StandInEnvironment);
  added = true;
  // Also at once: a child run of the test program may not go through the environments.
  JOURNALFOLDER::SetQuery(StandIn);
}

void PlantAsUsersFolder(const std::string& folder) { gPlanted.insert(Lower(folder)); }

void ForgetPlantedFolders() { gPlanted.clear(); }

std::string SecurityDescriptor(const char* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr)) return "";
  std::string bytes(static_cast<const char*>(sd), GetSecurityDescriptorLength(sd));
  LocalFree(sd);
  return bytes;
}
