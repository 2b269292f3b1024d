#include "uninstall/uninstallfeedback.h"

#include "frame/oxlan.h"
#include "net/email.h"
#include "os/osys.h"
#include "os/registry.h"
#include "resources/strings.h"
#include "setup/uninstallrecord.h"
#include "toolkit/windows_win32.h"
#include "uninstall/uninstalldriver.h"

namespace {
STRING RecordValue(REGISTRY& record, const char* name, const char* def) {
  STRING value;
  if (!record.ReadText(name, value) || value.IsEmpty()) value = def;
  return value;
}
}  // namespace

bool ComposeUninstallFeedback(const STRING& setting, const STRING& appName, const STRING& version,
                              FEEDBACKMAIL* mail) {
  mail->Receiver = setting.Token(0, ";", TOKEN_NOTNULL);
  mail->Host = setting.Token(1, ";", TOKEN_NOTNULL);
  if (mail->Receiver.Pos("@") < 0 || mail->Host.Pos(".") < 0) return false;
  // The receiver's domain: after its first "@", up to a second one.
  STRING domain = mail->Receiver.Token(1, "@", TOKEN_NOTNULL);
  mail->Sender = "anonymous@" || domain;
  mail->Subject = appName || " V" || (version.HasText() ? version : STRING("0.00")) || " uninstall";
  return true;
}

int SendUninstallFeedback(INT_PTR, int value, HWND dialog, STRING&) {
  STRING body = WINDOW(GetDlgItem(dialog, value)).GetText();
  body.MakeNotNull();
  REGISTRY record(gUninstallKey.Text(), UNINSTALL_ROOTKEY, 0);
  STRING version = RecordValue(record, "Version", "0.00");
  STRING setting = RecordValue(record, "UninstallEmail", UNINSTALL_DEFAULT_MAIL);
  FEEDBACKMAIL fields;
  if (ComposeUninstallFeedback(setting, gUninstallAppName, version, &fields)) {
    Logit("SendUninstallFeedback to %s via %s\n", fields.Receiver.Safe(), fields.Host.Safe());
    EMAIL mail(fields.Sender.Text(), fields.Receiver.Text(), fields.Subject.Text(), body.Text(),
               fields.Host.Text());
    STRING title = OSYS::GetStringFromResource(IDS_MAIL_DIALOG).Token(0, "|", TOKEN_NOTNULL);
    mail.MailDialog(IDD_MAILDIALOG, title.Text());
  } else {
    Logit("SendUninstallFeedback no usable mail setting %s\n", setting.Safe());
  }
  record.Close();
  return 1;
}
