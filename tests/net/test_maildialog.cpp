// The mail dialog driven as a user would: a helper thread finds the dialog and the message
// boxes of this process, types, clicks and answers, while MailDialog runs on the main thread.
// The peers come from netpeers.py; the template from the English language library.
#include "tests/net/netpeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "frame/oxlanapp.h"
#include "net/email.h"
#include "tests/support/testpaths.h"
#include "tests/support/testpeers.h"

namespace {

std::string Text(HWND window, int id) {
  char buf[1024] = "";
  GetDlgItemTextA(window, id, buf, sizeof buf);
  return buf;
}

std::string Caption(HWND window) {
  char buf[256] = "";
  GetWindowTextA(window, buf, sizeof buf);
  return buf;
}

struct SEARCH {
  std::string caption;
  int id;
  HWND found;
};

BOOL CALLBACK Match(HWND w, LPARAM p) {
  SEARCH* s = reinterpret_cast<SEARCH*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[32] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (pid == GetCurrentProcessId() && IsWindowVisible(w) && !strcmp(cls, "#32770") &&
      Caption(w) == s->caption && GetDlgItem(w, s->id)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// A top-level dialog of this process with `caption` that has the control `id`.
HWND Find(const std::string& caption, int id, int timeoutMs = 10000) {
  SEARCH search = {caption, id, nullptr};
  for (int waited = 0; waited < timeoutMs && !search.found; waited += 20) {
    EnumWindows(Match, (LPARAM)&search);
    if (!search.found) Sleep(20);
  }
  return search.found;
}

void Click(HWND window, int id) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(window, id));
}

// Waits until the dialog's Cancel button reads `text` and is enabled.
bool WaitForCancelText(HWND dialog, const std::string& text) {
  for (int i = 0; i < 500; i++) {
    if (Text(dialog, IDCANCEL) == text && IsWindowEnabled(GetDlgItem(dialog, IDCANCEL))) return true;
    Sleep(20);
  }
  return false;
}

// What the user saw, recorded by the driving thread.
struct SEEN {
  std::string receiver, sender, subject, body, cancelBefore, status, cancelAfter, boxText;
  bool receiverReadOnly = false, wantReturn = false, sendEnabledAfter = true, completed = false;
};

// Runs MailDialog while `drive` plays the user; the thread closes every window it left open.
bool RunDialog(EMAIL& mail, const char* title, const std::function<void(HWND, SEEN&)>& drive,
               SEEN& seen) {
  std::atomic<bool> done(false);
  std::thread user([&] {
    HWND dialog = Find(title, 1009);
    if (dialog) {
      seen.receiver = Text(dialog, 1001);
      seen.sender = Text(dialog, 1002);
      seen.subject = Text(dialog, 1003);
      seen.body = Text(dialog, 1004);
      seen.cancelBefore = Text(dialog, IDCANCEL);
      seen.receiverReadOnly = (GetWindowLongA(GetDlgItem(dialog, 1001), GWL_STYLE) & ES_READONLY) != 0;
      seen.wantReturn = (GetWindowLongA(GetDlgItem(dialog, 1004), GWL_STYLE) & ES_WANTRETURN) != 0;
      drive(dialog, seen);
    }
    // Whatever happened, the dialog ends.
    while (!done) {
      HWND d = Find(title, 1009, 200);
      if (d) Click(d, IDCANCEL);
    }
  });
  bool sent = mail.MailDialog(2090, title);
  done = true;
  user.join();
  return sent;
}

class MailDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    savedModule = gResourceModule;
    savedLocale = gLocale;
    library = LoadLibraryA((WinPath(OXLAN_BIN_DIR) + "\\setupenglish.dll").c_str());
    ASSERT_TRUE(library != nullptr);
    gResourceModule = library;
  }
  void TearDown() override {
    gResourceModule = savedModule;
    gLocale = savedLocale;
    if (library) FreeLibrary(library);
  }
  HMODULE savedModule = nullptr, library = nullptr;
  int savedLocale = 9;
};

TEST_F(MailDialogTest, ReviewEditAndSend) {
  gLocale = 9;
  EMAIL mail("anonymous@example.org", "feedback@example.org", "KIV6 V6.01 uninstall",
             "It was too slow.\r\nSecond line.", Peer("SMTP").c_str());
  int before = CountRecords("mail", ".eml");
  SEEN seen;
  bool sent = RunDialog(mail, "Send Feedback", [](HWND dialog, SEEN& s) {
    SetDlgItemTextA(dialog, 1002, "");  // the user stays anonymous
    SetDlgItemTextA(dialog, 1003, "edited subject");
    Click(dialog, 1009);
    HWND ask = Find("Internet Connection", 65535);
    if (!ask) return;
    Click(ask, IDOK);
    HWND thanks = Find("Send Feedback", 65535);
    if (!thanks) return;
    s.boxText = Text(thanks, 65535);
    Click(thanks, IDOK);
    if (!WaitForCancelText(dialog, "Done")) return;
    s.status = Text(dialog, 1005);
    s.sendEnabledAfter = IsWindowEnabled(GetDlgItem(dialog, 1009)) != FALSE;
    s.completed = true;
  }, seen);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(mail.Sent);
  EXPECT_TRUE(seen.completed);
  EXPECT_EQ(seen.receiver, "feedback@example.org");
  EXPECT_EQ(seen.sender, "anonymous@example.org");
  EXPECT_EQ(seen.subject, "KIV6 V6.01 uninstall");
  EXPECT_EQ(seen.body, "It was too slow.\r\nSecond line.");
  EXPECT_TRUE(seen.receiverReadOnly);
  EXPECT_TRUE(seen.wantReturn);
  EXPECT_EQ(seen.cancelBefore, "Cancel");
  EXPECT_EQ(seen.boxText, "Your mail has been sent. Thank you!");
  EXPECT_EQ(seen.status, "Your mail has been sent. Thank you!");
  EXPECT_FALSE(seen.sendEnabledAfter);

  std::string name = "mail-" + std::to_string(before + 1);
  EXPECT_EQ(ReadRecord(name + ".env"), "MAIL FROM:<>\nRCPT TO:<feedback@example.org>\n");
  std::string got = ReadRecord(name + ".eml");
  // The empty sender's header line loses its trailing space on the way, as every line does.
  EXPECT_EQ(got.rfind("From:\r\nTo: feedback@example.org\r\n", 0), 0u) << got;
  EXPECT_NE(got.find("\r\nSubject: edited subject\r\n\r\nIt was too slow.\r\nSecond line.\r\n"),
            std::string::npos)
      << got;
}

TEST_F(MailDialogTest, RefusedMailInGerman) {
  gLocale = 7;
  EMAIL mail("anonymous@example.org", "feedback@example.org", "s", "Zu langsam.",
             Peer("RCPT550").c_str());
  SEEN seen;
  bool sent = RunDialog(mail, "Rueckmeldung", [](HWND dialog, SEEN& s) {
    Click(dialog, 1009);
    HWND ask = Find("Internet Verbindung", 65535);
    if (!ask) return;
    Click(ask, IDOK);
    HWND error = Find("Rueckmeldung", 65535);
    if (!error) return;
    s.boxText = Text(error, 65535);
    Click(error, IDOK);
    if (!WaitForCancelText(dialog, "Fertig")) return;
    s.status = Text(dialog, 1005);
    s.sendEnabledAfter = IsWindowEnabled(GetDlgItem(dialog, 1009)) != FALSE;
    s.completed = true;
  }, seen);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(seen.completed);
  EXPECT_EQ(seen.cancelBefore, "Abbruch");
  EXPECT_EQ(seen.boxText.rfind("Es ist ein Fehler aufgetreten (550 No such user here).", 0), 0u)
      << seen.boxText;
  EXPECT_EQ(seen.status, "Fehler: 550 No such user here");
  EXPECT_TRUE(seen.sendEnabledAfter) << "the user may try again";
}

TEST_F(MailDialogTest, ShortBodyIsNotSent) {
  gLocale = 9;
  EMAIL mail("me@example.org", "feedback@example.org", "s", "long enough", Peer("OK").c_str());
  int before = CountRecords("ok", ".txt");
  SEEN seen;
  bool sent = RunDialog(mail, "Send Feedback", [](HWND dialog, SEEN& s) {
    SetDlgItemTextA(dialog, 1004, "abc");
    Click(dialog, 1009);
    if (!WaitForCancelText(dialog, "Done")) return;
    s.status = Text(dialog, 1005);
    s.sendEnabledAfter = IsWindowEnabled(GetDlgItem(dialog, 1009)) != FALSE;
    s.completed = true;
  }, seen);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(seen.completed);
  EXPECT_EQ(seen.status, "");
  EXPECT_FALSE(seen.sendEnabledAfter);
  Sleep(300);
  EXPECT_EQ(CountRecords("ok", ".txt"), before) << "no connection was made";
  EXPECT_EQ(std::string(mail.Body.Safe()), "abc") << "the entries were read into the mail";
}

}  // namespace
