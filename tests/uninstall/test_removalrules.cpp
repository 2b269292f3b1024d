// The rules the removal applies to what a record names: protected names, the vendor folder and
// the fields of the feedback mail (the name checks themselves: test_namerules).
#include <gtest/gtest.h>

#include <windows.h>

#include "core/stringarray.h"
#include "uninstall/removalworker.h"
#include "uninstall/uninstallfeedback.h"

namespace {

TEST(RemovalRules, ProtectedNamesMatchTheFileNameOnly) {
  struct Case {
    const char* entry;
    const char* protect;
    bool kept;
  } cases[] = {
      {"data\\b.ini", "B.INI", true},
      {"data/b.ini", "x.dat|b.ini|", true},
      {"b.ini", "B.INI", true},
      {"a.exe", "B.INI", false},
      {"b.ini\\a.exe", "B.INI", false},
      {"a.exe", "", false},
      {"a.exe", "||", false},
      {"data\\b.ini", "data\\b.ini", false},  // names, not paths
  };
  for (const Case& c : cases)
    EXPECT_EQ(REMOVAL::IsProtectedEntry(c.entry, c.protect), c.kept) << c.entry << " / " << c.protect;
  EXPECT_STREQ(REMOVAL::EntryFileName("C:b.ini").Safe(), "b.ini");
  EXPECT_STREQ(REMOVAL::EntryFileName("a/b\\c.txt").Safe(), "c.txt");
}

TEST(RemovalRules, VendorFolderOfTheKey) {
  struct Case {
    const char* key;
    const char* vendor;
  } cases[] = {
      {"Postwarden", "Ferox"}, {"POSTWARDEN2", "Ferox"}, {"postwardenX", "Ferox"},
      {"Postwarde", "OxLan"},  {"KIV6", "OxLan"},        {"XPostwarden", "OxLan"},
  };
  for (const Case& c : cases) EXPECT_STREQ(REMOVAL::VendorFolder(c.key).Safe(), c.vendor) << c.key;
}

TEST(RemovalRules, FeedbackMailFields) {
  struct Case {
    const char* setting;
    const char* version;
    bool usable;
    const char* sender;
    const char* host;
    const char* subject;
  } cases[] = {
      {"feedback@example.org;smtp.example.org", "6.01", true, "anonymous@example.org",
       "smtp.example.org", "KIV6 V6.01 uninstall"},
      {"a@b.example@c;127.0.0.1:2525;extra", "", true, "anonymous@b.example", "127.0.0.1:2525",
       "KIV6 V0.00 uninstall"},
      {"feedback@example.org", "6.01", false, nullptr, nullptr, nullptr},
      {"feedback.example.org;smtp.example.org", "6.01", false, nullptr, nullptr, nullptr},
      {"feedback@example.org;localhost", "6.01", false, nullptr, nullptr, nullptr},
      {";smtp.example.org", "6.01", false, nullptr, nullptr, nullptr},
      {"", "6.01", false, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    FEEDBACKMAIL mail;
    bool usable = ComposeUninstallFeedback(c.setting, "KIV6", c.version, &mail);
    EXPECT_EQ(usable, c.usable) << c.setting;
    if (!usable || !c.usable) continue;
    EXPECT_STREQ(mail.Sender.Safe(), c.sender) << c.setting;
    EXPECT_STREQ(mail.Host.Safe(), c.host) << c.setting;
    EXPECT_STREQ(mail.Subject.Safe(), c.subject) << c.setting;
  }
  FEEDBACKMAIL builtIn;
  EXPECT_TRUE(ComposeUninstallFeedback(UNINSTALL_DEFAULT_MAIL, "Demo", "1.0", &builtIn));
}

}  // namespace
