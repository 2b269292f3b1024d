// EMAIL: one short plain-text mail, composed as an RFC 822 message and delivered in one plain
// SMTP session over the TCP/IP device; the uninstall feedback is its user.
#pragma once

#include <windows.h>

#include "core/stringarray.h"
#include "core/strings.h"

// The mail domain used in the greeting when the receiver address has none.
#define EMAIL_DEFAULT_DOMAIN "oxlan.com"

class EMAIL {
 public:
  EMAIL(const char* sender, const char* receiver, const char* subject, const char* body,
        const char* smtpHost);

  // The complete message: header lines, an empty line, the cleaned body lines, an empty line.
  STRING CreateMailString();
  // Runs one SMTP session; `error` always receives a text (the last reply line on success).
  bool SendMail(const STRING& message, char* error, int errorSize, int timeout);
  // SendMail of CreateMailString with a 15 s reply time-out.
  bool Send(char* error, int errorSize = 256);
  // Lets the user review, edit and send the mail in dialog `templateId`; returns Sent.
  bool MailDialog(int templateId, const char* title);
  // The Send button's action in MailDialog; `userData` is the EMAIL.
  static int OnSendPressed(INT_PTR userData, int value, HWND dialog, STRING& text);

  // The Date header value of `local` with the zone taken from `tz` and its GetTimeZoneInformation
  // result, e.g. "Tue, 04 Jun 2024 14:05:09 +0200".
  static STRING FormatDate(const SYSTEMTIME& local, const TIME_ZONE_INFORMATION& tz, DWORD tzResult);
  // A header field's text with CR and LF turned into spaces.
  static STRING HeaderText(const STRING& text);

  STRING Receiver() const;
  void SetReceiver(const STRING& address);

  STRING Sender;
  STRING Subject;
  STRING SmtpHost;
  STRING Body;
  STRINGARRAY Receivers;
  bool Sent;
};
