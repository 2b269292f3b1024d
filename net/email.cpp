#include "net/email.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "net/tcp.h"
#include "net/tcpio.h"

namespace {
const int kReplySize = 256;
const int kContinuationMs = 5000;
const int kEndOfDataMs = 20000;
const char kTimeoutText[] = "Timeout reading server reply";

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsReplyClass(const char* reply, int low, int high) {
  int code = atoi(reply);
  return code >= low && code <= high;
}

bool IsContinued(const char* reply) { return strlen(reply) > 3 && reply[3] == '-'; }

// Reads the further lines of a multi-line reply; the buffer keeps the last one.
bool ReadRestOfReply(BASEIO* device, char* reply, int timeout) {
  while (IsContinued(reply))
    if (!TCP::ReadLine(device, reply, kReplySize, timeout)) return false;
  return true;
}

// One command and its complete reply; false when the command or the reply could not be completed.
bool Command(BASEIO* device, const STRING& command, char* reply, int timeout) {
  return TCP::WriteCmd(device, command.Safe(), reply, kReplySize, timeout) &&
         ReadRestOfReply(device, reply, kContinuationMs);
}

// Angle brackets, CR or LF in an address would let it end the command and add others.
bool IsSafeAddress(const STRING& address) {
  return address.Safe()[strcspn(address.Safe(), "<>\r\n")] == 0;
}

void CopyText(char* buffer, int size, const char* text) {
  if (buffer && size > 0) lstrcpynA(buffer, text ? text : "", size);
}

// The part after the first "@", up to a further "@".
STRING MailDomain(const STRING& address) {
  int at = address.Pos("@");
  if (at < 0) return STRING("");
  STRING domain = address.Mid(at + 1);
  int second = domain.Pos("@");
  if (second >= 0) domain.Truncate(second);
  domain.MakeNotNull();
  return domain;
}
}  // namespace

EMAIL::EMAIL(const char* sender, const char* receiver, const char* subject, const char* body,
             const char* smtpHost)
    : Sender(sender ? sender : ""),
      Subject(subject ? subject : ""),
      SmtpHost(smtpHost ? smtpHost : ""),
      Body(body ? body : ""),
      Receivers(4),
      Sent(false) {
  Logit("EMAIL::Sender %s\n", Sender.Safe());
  Logit("EMAIL::Receiver %s\n", receiver ? receiver : "<NULL>");
  Logit("EMAIL::Subject %s\n", Subject.Safe());
  Logit("EMAIL::SmtpHost %s\n", SmtpHost.Safe());
  SetReceiver(STRING(receiver ? receiver : ""));
  Sender.Trim('B', " ");
  SmtpHost.Trim('B', " ");
  if (Sender.IsEmpty()) {
    Sender = "anonymous@";
    Sender.Append(gCompanyName.Safe());
    Sender.Append(".com");
    Sender.ToLower();
  }
}

STRING EMAIL::Receiver() const {
  const STRING* first = Receivers.Count() > 0 ? Receivers.GetItem(0) : nullptr;
  return first ? *first : STRING("");
}

void EMAIL::SetReceiver(const STRING& address) {
  STRING trimmed(address);
  trimmed.MakeNotNull();
  trimmed.Trim('B', " ");
  if (Receivers.Count() > 0)
    *Receivers.GetItem(0) = trimmed;
  else
    Receivers.Add(trimmed);
}

STRING EMAIL::HeaderText(const STRING& text) {
  STRING clean(text);
  clean.MakeNotNull();
  for (int i = 0; i < clean.Length(); i++)
    if (clean.At(i) == '\r' || clean.At(i) == '\n') clean.At(i) = ' ';
  return clean;
}

STRING EMAIL::FormatDate(const SYSTEMTIME& local, const TIME_ZONE_INFORMATION& tz,
                         DWORD tzResult) {
  long zone = tz.Bias;
  if (tzResult == TIME_ZONE_ID_DAYLIGHT) zone += tz.DaylightBias;
  // The bias counts minutes from local time to UTC, so a zone east of UTC is negative.
  char sign = zone < 0 ? '+' : '-';
  long minutes = zone < 0 ? -zone : zone;
  Logit("EMAIL::CreateMailString zone=%d, tz.Bias= %d, tz.DaylightBias= %d\n", (int)tzResult,
        (int)tz.Bias, (int)tz.DaylightBias);
  STRING date;
  date.Format("%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.wDayOfWeek % 7],
              local.wDay, kMonths[(local.wMonth + 11) % 12], local.wYear, local.wHour,
              local.wMinute, local.wSecond, sign, minutes / 60, minutes % 60);
  Logit("EMAIL::CreateMailString datebuf= %s\n", date.Safe());
  return date;
}

STRING EMAIL::CreateMailString() {
  STRING mail("From: ");
  mail.Append(HeaderText(Sender));
  mail.Append("\r\nTo: ");
  for (int i = 0; i < Receivers.Count(); i++) {
    if (i) mail.Append(", ");
    mail.Append(HeaderText(*Receivers.GetItem(i)));
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  TIME_ZONE_INFORMATION tz;
  DWORD tzResult = GetTimeZoneInformation(&tz);
  mail.Append("\r\nDate: ");
  mail.Append(FormatDate(now, tz, tzResult));
  mail.Append("\r\nSubject: ");
  mail.Append(HeaderText(Subject));
  mail.Append("\r\n\r\n");

  STRINGARRAY lines(Body.IsNull() ? STRING("") : Body, "\n");
  for (int i = 0; i < lines.Count(); i++) {
    STRING line(*lines.GetItem(i));
    line.MakeNotNull();
    line.Trim('R', " \t");
    line.Trim('B', "\r\n");
    for (int k = 0; k < line.Length(); k++)
      if (line.At(k) == '\r') line.At(k) = ' ';
    // A lone dot would end the transfer.
    if (line == ".") line = ". ";
    mail.Append(line);
    mail.Append("\r\n");
  }
  mail.Append("\r\n");
  return mail;
}

bool EMAIL::SendMail(const STRING& message, char* error, int errorSize, int timeout) {
  Logit("EMAIL::SendMail host= %s, timeout= %d\n", SmtpHost.Safe(), timeout);
  CopyText(error, errorSize, "");
  // Addresses go into commands: one that could end a command is refused before any is sent.
  for (int i = 0; i < Receivers.Count(); i++) {
    const STRING& receiver = *Receivers.GetItem(i);
    if (receiver.IsEmpty() || !IsSafeAddress(receiver)) {
      CopyText(error, errorSize,
               receiver.IsEmpty() ? "No receiver address"
                                  : "Invalid receiver address (it contains <, >, CR or LF)");
      Logit("EMAIL::SendMail error: invalid receiver %s\n", receiver.Safe());
      return false;
    }
  }
  if (Receivers.Count() == 0) {
    CopyText(error, errorSize, "No receiver address");
    return false;
  }
  if (!IsSafeAddress(Sender)) {
    CopyText(error, errorSize, "Invalid sender address (it contains <, >, CR or LF)");
    Logit("EMAIL::SendMail error: invalid sender %s\n", Sender.Safe());
    return false;
  }

  TCPIPIO* device = new TCPIPIO("EMAIL", "SMTP", "0");
  STRING destination(SmtpHost);
  destination.Append(":smtp");
  if (!device->MakeCall(destination.Safe())) {
    STRING text = device->GetProperty("LastErrorString");
    Logit("EMAIL::SendMail error: %s\n", text.Safe());
    CopyText(error, errorSize, text.Safe());
    delete device;
    return false;
  }

  char reply[kReplySize] = "";
  do {
    if (!TCP::ReadLine(device, reply, sizeof reply, timeout)) break;
  } while (IsContinued(reply));

  STRING receiver = Receiver();
  STRING domain = MailDomain(receiver);
  if (domain.IsEmpty()) domain = EMAIL_DEFAULT_DOMAIN;
  bool anonymous = Sender.IsEmpty() || !STRING::Compare(Sender.Safe(), "anonymous");
  STRING greeting = anonymous ? STRING("anonymous") : domain;

  bool ok = false;
  bool completed = false;  // false: a command or its reply could not be completed
  do {
    if (!Command(device, "EHLO " || greeting, reply, timeout)) break;
    if (!IsReplyClass(reply, 200, 299) && !Command(device, "HELO " || greeting, reply, timeout))
      break;
    STRING from = !STRING::Compare(Sender.Safe(), "anonymous") ? STRING("") : Sender;
    if (!Command(device, "MAIL FROM:<" || from || ">", reply, timeout)) break;
    completed = true;
    if (!IsReplyClass(reply, 200, 299)) break;
    // Every receiver must be accepted: a refused one is not reported as sent.
    bool accepted = true;
    for (int i = 0; accepted && completed && i < Receivers.Count(); i++) {
      completed = Command(device, "RCPT TO:<" || *Receivers.GetItem(i) || ">", reply, timeout);
      accepted = IsReplyClass(reply, 200, 299);
    }
    if (!completed || !accepted) break;
    completed = Command(device, "DATA", reply, timeout);
    if (!completed || !IsReplyClass(reply, 200, 399)) break;

    Logit("EMAIL::SendMail before writing the message\n");
    STRING text(message);
    text.MakeNotNull();
    text.Append("\n");
    const char* p = text.Safe();
    const char* lf;
    while ((lf = strchr(p, '\n')) != nullptr) {
      STRING line(p, (int)(lf - p), 0);
      line.Trim('R', " \r");
      // Transparency: a leading dot is doubled, and the server removes it again.
      if (line.Length() > 0 && line.At(0) == '.') line.Insert(".", 0);
      line.Append("\r\n");
      device->Write(line.Safe(), line.Length());
      p = lf + 1;
      if (*p == '\r') p++;
    }
    completed = Command(device, ".", reply, kEndOfDataMs);
    if (!completed) break;
    ok = IsReplyClass(reply, 200, 299);
    if (!ok) break;
    char bye[kReplySize];
    TCP::WriteCmd(device, "QUIT", bye, sizeof bye, kContinuationMs);
    device->DropCall();
  } while (false);

  delete device;
  CopyText(error, errorSize, completed ? reply : kTimeoutText);
  Logit("EMAIL::~SendMail ok= %d, %s\n", ok, error ? error : "");
  return ok;
}

bool EMAIL::Send(char* error, int errorSize) {
  char buffer[kReplySize];
  bool ok = SendMail(CreateMailString(), buffer, sizeof buffer, 15000);
  CopyText(error, errorSize, buffer);
  return ok;
}
