// netmail: sends one mail from the command line through EMAIL, so that the SMTP session can be
// tried against any server. Not part of setup.exe.
//   netmail -host HOST[:PORT] -to RECEIVER [-from SENDER] [-subject TEXT] [-body TEXT]
//           [-bodyfile FILE] [-timeout MS] [-log LEVEL] [-show]
// -body understands \n, \r, \t and \\; without -from the anonymous default sender is used.
// -log writes the diagnostic log to standard error with the given level (e.g. 0x207 for
// the TCP/IP trace with hex dumps). Exit code 0 when the server accepted the mail, 1 when
// not, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/binary.h"
#include "frame/oxlan.h"
#include "net/email.h"

namespace {
int Usage(const char* problem) {
  fprintf(stderr, "netmail: %s\n", problem);
  fprintf(stderr,
          "usage: netmail -host HOST[:PORT] -to RECEIVER [-from SENDER] [-subject TEXT]\n"
          "               [-body TEXT] [-bodyfile FILE] [-timeout MS] [-log LEVEL] [-show]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const char* host = nullptr;
  const char* to = nullptr;
  const char* from = "";
  const char* subject = "netmail";
  STRING body("");
  int timeout = 15000;
  bool show = false;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(a, "-show")) {
      show = true;
      continue;
    }
    if (!value) return Usage("a switch without its value");
    i++;
    if (!strcmp(a, "-host")) {
      host = value;
    } else if (!strcmp(a, "-to")) {
      to = value;
    } else if (!strcmp(a, "-from")) {
      from = value;
    } else if (!strcmp(a, "-subject")) {
      subject = value;
    } else if (!strcmp(a, "-body")) {
      body = BINARY(STRING(value)).Unescape(true);
    } else if (!strcmp(a, "-bodyfile")) {
      BINARY file;
      if (!file.Load(STRING(value), "rb")) return Usage("the body file cannot be read");
      body = file;
    } else if (!strcmp(a, "-timeout")) {
      timeout = atoi(value);
    } else if (!strcmp(a, "-log")) {
      LogitOption("/LOGIT:STDERR");
      LogitLevel |= (unsigned)strtoul(value, nullptr, 0);
    } else {
      return Usage("unknown switch");
    }
  }
  if (!host || !to) return Usage("-host and -to are required");

  EMAIL mail(from, to, subject, body.Safe(), host);
  STRING message = mail.CreateMailString();
  if (show) printf("----- message -----\n%s----- end -----\n", message.Safe());
  char reply[256];
  bool ok = mail.SendMail(message, reply, sizeof reply, timeout);
  printf("%s: %s\n", ok ? "sent" : "failed", reply);
  LogitOption("/LOGITCLOSE");
  return ok ? 0 : 1;
}
