// The mail: message composition, and SMTP sessions against the peers that netpeers.py starts
// around this program (a real aiosmtpd server and scripted servers) on 127.0.0.1.
#include "tests/net/netpeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "frame/oxlan.h"
#include "net/email.h"
#include "tests/net/netlog.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpeers.h"
#include "tests/support/teststrings.h"

using nettest::NowMs;

namespace {

struct RESULT {
  bool ok;
  std::string error;
  double ms;
};

RESULT SendTo(EMAIL& mail, int timeout = 3000) {
  char error[256];
  memset(error, 'x', sizeof error);
  double t0 = NowMs();
  bool ok = mail.SendMail(mail.CreateMailString(), error, sizeof error, timeout);
  return RESULT{ok, error, NowMs() - t0};
}

// The transcript of the next connection to a scripted server, after `send` ran.
template <typename F>
std::string Transcript(const char* mode, F send) {
  int before = CountRecords(mode, ".txt");
  send();
  return ReadRecord(std::string(mode) + "-" + std::to_string(before + 1) + ".txt");
}

TEST(MailDate, ZoneFromTheTimeZoneInformation) {
  struct Case {
    long bias, daylightBias;
    DWORD result;
    const char* zone;
  } cases[] = {
      {-60, -60, TIME_ZONE_ID_DAYLIGHT, "+0200"},  // UTC+01:00 in summer
      {-60, -60, TIME_ZONE_ID_STANDARD, "+0100"},
      {300, -60, TIME_ZONE_ID_STANDARD, "-0500"},  // UTC-05:00 in winter
      {300, -60, TIME_ZONE_ID_DAYLIGHT, "-0400"},
      {-330, 0, TIME_ZONE_ID_UNKNOWN, "+0530"},
      {210, -60, TIME_ZONE_ID_DAYLIGHT, "-0230"},
      {0, -60, TIME_ZONE_ID_UNKNOWN, "-0000"},
  };
  SYSTEMTIME t = {};
  t.wYear = 2024;
  t.wMonth = 6;
  t.wDayOfWeek = 2;
  t.wDay = 4;
  t.wHour = 14;
  t.wMinute = 5;
  t.wSecond = 9;
  for (const Case& c : cases) {
    TIME_ZONE_INFORMATION tz = {};
    tz.Bias = c.bias;
    tz.DaylightBias = c.daylightBias;
    EXPECT_EQ(Str(EMAIL::FormatDate(t, tz, c.result)), std::string("Tue, 04 Jun 2024 14:05:09 ") + c.zone)
        << c.bias << "/" << c.daylightBias << "/" << c.result;
  }
  t.wMonth = 12;
  t.wDayOfWeek = 0;
  t.wDay = 29;
  t.wHour = 0;
  TIME_ZONE_INFORMATION utc = {};
  EXPECT_EQ(Str(EMAIL::FormatDate(t, utc, TIME_ZONE_ID_UNKNOWN)), "Sun, 29 Dec 2024 00:05:09 -0000");
}

TEST(MailMessage, HeaderAndCleanedBody) {
  struct Case {
    const char* body;
    const char* expect;
  } cases[] = {
      {"line one  \t\nline two", "line one\r\nline two\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n\r\n"},
      {".\n..\n.x", ". \r\n..\r\n.x\r\n"},
      {"x\ry\r", "x y\r\n"},
      {"", "\r\n"},
  };
  for (const Case& c : cases) {
    EMAIL mail(" me@example.org ", " you@example.org ", "Hello", c.body, " 127.0.0.1:25 ");
    EXPECT_EQ(Str(mail.SmtpHost), "127.0.0.1:25");
    std::string m = Str(mail.CreateMailString());
    std::smatch date;
    ASSERT_TRUE(std::regex_search(m, date, std::regex("\r\nDate: ([A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} "
                                                      "\\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4})\r\n")))
        << m;
    EXPECT_EQ(m, "From: me@example.org\r\nTo: you@example.org\r\nDate: " + date[1].str() +
                     "\r\nSubject: Hello\r\n\r\n" + c.expect + "\r\n")
        << c.body;
  }
}

TEST(MailMessage, DefaultsAndNoHeaderInjection) {
  EMAIL anonymous("", "a@b.example", "s", "b", "h");
  EXPECT_EQ(Str(anonymous.Sender), "anonymous@oxlan.com");
  EXPECT_EQ(Str(anonymous.Receiver()), "a@b.example");
  EXPECT_FALSE(anonymous.Sent);

  EMAIL mail("me@x.example\r\nBcc: spy@x.example", "you@x.example\nCc: spy@x.example",
             "Hi\r\nBcc: spy@x.example", "body", "h");
  std::string m = Str(mail.CreateMailString());
  std::string header = m.substr(0, m.find("\r\n\r\n") + 2);
  EXPECT_NE(header.find("From: me@x.example  Bcc: spy@x.example\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("To: you@x.example Cc: spy@x.example\r\n"), std::string::npos) << header;
  EXPECT_NE(header.find("Subject: Hi  Bcc: spy@x.example\r\n"), std::string::npos) << header;
  EXPECT_EQ(header.find("\nBcc"), std::string::npos);
  EXPECT_EQ(header.find("\nCc"), std::string::npos);
}

TEST(MailSession, DeliversToARealServerByteForByte) {
  EMAIL mail("anonymous@example.org", "feedback@example.org", "KIV6 V6.01 uninstall",
             "first line   \n.\n.net is a word\n..\nx\ry\n\xe4 1252 text", Peer("SMTP").c_str());
  int before = CountRecords("mail", ".eml");
  STRING message = mail.CreateMailString();
  char error[256];
  ASSERT_TRUE(mail.SendMail(message, error, sizeof error, 5000)) << error;
  EXPECT_EQ(std::string(error), "250 Message accepted for delivery");

  std::string name = "mail-" + std::to_string(before + 1);
  EXPECT_EQ(ReadRecord(name + ".env"), "MAIL FROM:<anonymous@example.org>\nRCPT TO:<feedback@example.org>\n");
  std::string m = Str(message);
  std::string date = m.substr(m.find("Date: "), m.find("\r\n", m.find("Date: ")) - m.find("Date: "));
  // The lone dot loses the space that the message gave it: trailing spaces are not sent. The
  // LF appended before sending adds one more empty line.
  EXPECT_EQ(ReadRecord(name + ".eml"),
            "From: anonymous@example.org\r\nTo: feedback@example.org\r\n" + date +
                "\r\nSubject: KIV6 V6.01 uninstall\r\n\r\n"
                "first line\r\n.\r\n.net is a word\r\n..\r\nx y\r\n\xe4 1252 text\r\n\r\n\r\n");
}

TEST(MailSession, AnonymousSenderAndDefaultDomain) {
  EMAIL mail("someone@example.org", "feedback@example.org", "s", "body text", Peer("SMTP").c_str());
  mail.Sender = "";  // emptied in the dialog
  int before = CountRecords("mail", ".env");
  RESULT r = SendTo(mail);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadRecord("mail-" + std::to_string(before + 1) + ".env"),
            "MAIL FROM:<>\nRCPT TO:<feedback@example.org>\n");

  struct Case {
    const char* sender;
    const char* receiver;
    const char* greeting;
    const char* from;
  } cases[] = {
      {"", "feedback@example.org", "EHLO anonymous\r\n", "MAIL FROM:<>\r\n"},
      {"Anonymous", "feedback@example.org", "EHLO anonymous\r\n", "MAIL FROM:<>\r\n"},
      {"me@example.net", "feedback@example.org@relay", "EHLO example.org\r\n",
       "MAIL FROM:<me@example.net>\r\n"},
      {"me@example.net", "feedback", "EHLO oxlan.com\r\n", "MAIL FROM:<me@example.net>\r\n"},
  };
  for (const Case& c : cases) {
    EMAIL m("x", c.receiver, "s", "body", Peer("OK").c_str());
    m.Sender = c.sender;
    std::string t = Transcript("ok", [&] { EXPECT_TRUE(SendTo(m).ok); });
    EXPECT_EQ(t.rfind(c.greeting, 0), 0u) << t;
    EXPECT_NE(t.find(c.from), std::string::npos) << t;
    EXPECT_NE(t.find(std::string("RCPT TO:<") + c.receiver + ">\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\r\n.\r\nQUIT\r\n"), std::string::npos) << t;
  }
}

TEST(MailSession, SendUsesTheMessageOfTheMail) {
  EMAIL mail("me@example.org", "feedback@example.org", "via Send", "one line", Peer("SMTP").c_str());
  int before = CountRecords("mail", ".eml");
  char error[256];
  EXPECT_TRUE(mail.Send(error, sizeof error)) << error;
  std::string got = ReadRecord("mail-" + std::to_string(before + 1) + ".eml");
  EXPECT_NE(got.find("Subject: via Send\r\n\r\none line\r\n\r\n"), std::string::npos) << got;
}

TEST(MailSession, ServerRepliesThatEndTheSession) {
  struct Case {
    const char* mode;
    bool ok;
    const char* error;
    const char* sent;     // the client's lines, in order
    const char* notSent;  // a command that must not have been sent
  } cases[] = {
      {"ehlo500", true, "250 OK queued as 1",
       "EHLO example.org\r\nHELO example.org\r\nMAIL FROM:<me@example.net>\r\n", nullptr},
      {"rcpt550", false, "550 No such user here", "RCPT TO:<feedback@example.org>\r\n", "DATA"},
      {"data554", false, "554 Transaction failed", "DATA\r\n", "QUIT"},
      {"multiline", true, "250 OK as 4711",
       "EHLO example.org\r\nMAIL FROM:<me@example.net>\r\nRCPT TO:<feedback@example.org>\r\nDATA\r\n",
       "HELO"},
      {"closeafter", false, "Timeout reading server reply", "", "MAIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string upper(c.mode);
    for (char& ch : upper) ch = (char)toupper((unsigned char)ch);
    EMAIL mail("me@example.net", "feedback@example.org", "s", "body", Peer(upper.c_str()).c_str());
    RESULT r;
    std::string t = Transcript(c.mode, [&] { r = SendTo(mail); });
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_LT(r.ms, 5000.0);
    EXPECT_NE(t.find(c.sent), std::string::npos) << t;
    if (c.notSent) {
      EXPECT_EQ(t.find(c.notSent), std::string::npos) << t;
    }
  }
}

TEST(MailSession, SilentServerAndRefusedConnection) {
  EMAIL silent("me@example.net", "feedback@example.org", "s", "body", Peer("SILENT").c_str());
  RESULT r = SendTo(silent, 1000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Timeout reading server reply");
  EXPECT_GE(r.ms, 1900.0) << "greeting and EHLO each wait for the reply time-out";
  EXPECT_LT(r.ms, 6000.0);

  int port = 0;
  closesocket(nettest::Listen(1, &port));
  EMAIL refused("me@example.net", "feedback@example.org", "s", "body",
                ("127.0.0.1:" + std::to_string(port)).c_str());
  r = SendTo(refused);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("No response. (", 0), 0u) << r.error;
  EXPECT_LT(r.ms, 5000.0);
}

TEST(MailSession, UnsafeAddressesAreRefusedBeforeAnyCommand) {
  struct Case {
    const char* sender;
    const char* receiver;
    const char* error;
  } cases[] = {
      {"me@example.net", "a@example.org>\r\nRCPT TO:<b@example.org", "Invalid receiver address"},
      {"me@example.net", "<a@example.org>", "Invalid receiver address"},
      {"me@example.net", "a@example.org\nDATA", "Invalid receiver address"},
      {"me@example.net", "a@exa\rmple.org", "Invalid receiver address"},
      {"me@example.net", "", "No receiver address"},
      {"me@example.net>\r\nRCPT TO:<b@example.org", "a@example.org", "Invalid sender address"},
  };
  int before = CountRecords("ok", ".txt");
  for (const Case& c : cases) {
    EMAIL mail("x", c.receiver, "s", "body", Peer("OK").c_str());
    mail.Sender = c.sender;
    RESULT r = SendTo(mail);
    EXPECT_FALSE(r.ok) << c.receiver;
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
  Sleep(300);
  EXPECT_EQ(CountRecords("ok", ".txt"), before) << "no connection was made";
}

}  // namespace
