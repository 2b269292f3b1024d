// The feedback note of the removal wizard, mailed through the review dialog to the real SMTP
// server of netpeers.py: sender, receiver, subject and body as they arrive. The removal itself
// is cancelled afterwards, so the product stays.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <thread>

#include "tests/setup/setupchild.h"
#include "tests/support/testpeers.h"

namespace {

const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

void SetString(const std::string& key, const char* name, const std::string& value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &k, nullptr), ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(k);
}

struct FINDCONTROL {
  int Id;
  const char* Class;
  HWND Found;
};

BOOL CALLBACK FindControl(HWND child, LPARAM param) {
  FINDCONTROL* find = reinterpret_cast<FINDCONTROL*>(param);
  char cls[32] = "";
  GetClassNameA(child, cls, sizeof cls);
  if (GetDlgCtrlID(child) != find->Id || lstrcmpiA(cls, find->Class) != 0) return TRUE;
  find->Found = child;
  return FALSE;
}

HWND Control(HWND window, int id, const char* cls) {
  FINDCONTROL find = {id, cls, nullptr};
  EnumChildWindows(window, FindControl, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

// Types into the note as a user does (a multi-line entry reports a change only for typed text,
// not for text set with WM_SETTEXT) and sees the send button before and after.
struct TYPIST {
  bool DisabledWhileEmpty = false;
  bool EnabledOnceTyped = false;

  void Type(const char* caption, const char* text) {
    for (int i = 0; i < 200; i++, Sleep(100)) {
      HWND wizard = FindWindowA("#32770", caption);
      HWND note = wizard ? Control(wizard, 202, "Edit") : nullptr;
      HWND send = wizard ? Control(wizard, 110, "Button") : nullptr;
      if (!note || !send || !IsWindowVisible(note)) continue;
      DisabledWhileEmpty = !IsWindowEnabled(send);
      for (const char* c = text; *c; c++) PostMessageA(note, WM_CHAR, (WPARAM)(unsigned char)*c, 0);
      for (int j = 0; j < 100 && !EnabledOnceTyped; j++, Sleep(50)) EnabledOnceTyped = IsWindowEnabled(send);
      return;
    }
  }
};

TEST(UninstallFeedback, NoteArrivesAtTheServer) {
  std::string port = Env("OXLAN_NET_SMTP");
  ASSERT_FALSE(port.empty()) << "run through tests/tools/netpeers/netpeers.py";
  std::string key = "RmMail", record = kUninstallRoot + key;
  std::string dir = MakeFolder(key);
  WriteFile(dir + "\\a.exe", "x");
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
  SetString(record, "AppName", "AppRmMail");
  SetString(record, "Version", "2.5");
  SetString(record, "UninstallPath", dir);
  SetString(record, "UninstallFiles", "a.exe");
  SetString(record, "UninstallEmail", "feedback@example.org;127.0.0.1:" + port);

  std::string script =
      "wait \"AppRmMail Uninstall\" 20; expect 666 \"Your opinion\"; click 110; "
      "wait \"Send Feedback\" 10; expect 1001 \"feedback@example.org\"; "
      "expect 1002 \"anonymous@example.org\"; expect 1003 \"AppRmMail V2.5 uninstall\"; "
      "expect 1004 \"Too slow for me\"; click 1009; "
      "answer ok \"Internet Connection\" 10; answer ok \"Send Feedback\" 20; "
      "wait \"Send Feedback\" 10; click 2; waitgone 10; "
      "wait \"AppRmMail Uninstall\" 10; expect 666 \"Your opinion\"; click 2; answer no; exit 2 20";
  TYPIST typist;
  std::thread typing([&typist] { typist.Type("AppRmMail Uninstall", "Too slow for me"); });
  PILOTRUN run = RunSetup(dir, "-remove " + key + " -final", script);
  typing.join();
  // Cancelled on the feedback page, before anything was removed.
  ExpectRun(run, 2, "feedback");
  EXPECT_TRUE(typist.DisabledWhileEmpty);
  EXPECT_TRUE(typist.EnabledOnceTyped);

  std::string envelope = ReadFile(Env("OXLAN_NET_DIR") + "\\mail-1.env");
  EXPECT_EQ(envelope, "MAIL FROM:<anonymous@example.org>\nRCPT TO:<feedback@example.org>\n");
  std::string mail = ReadFile(Env("OXLAN_NET_DIR") + "\\mail-1.eml");
  EXPECT_NE(mail.find("Subject: AppRmMail V2.5 uninstall\r\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("\r\n\r\nToo slow for me\r\n"), std::string::npos) << mail;
  EXPECT_TRUE(Exists(dir + "\\a.exe")) << "the removal was cancelled";
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, record.c_str());
}

}  // namespace
