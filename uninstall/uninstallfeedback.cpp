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

// The record's mail setting and version; false when the setting cannot address a mail.
bool ReadMailFields(FEEDBACKMAIL* fields, STRING* setting) {
  REGISTRY record(HKEY_LOCAL_MACHINE, UNINSTALL_ROOTKEY, gUninstallKey.Safe(), REGMODE_READ);
  STRING version = RecordValue(record, "Version", "0.00");
  *setting = RecordValue(record, "UninstallEmail", "");
  return ComposeUninstallFeedback(*setting, gUninstallAppName, version, fields);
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
  FEEDBACKMAIL fields;
  STRING setting;
  if (ReadMailFields(&fields, &setting)) {
    Logit("SendUninstallFeedback to %s via %s\n", fields.Receiver.Safe(), fields.Host.Safe());
    EMAIL mail(fields.Sender.Text(), fields.Receiver.Text(), fields.Subject.Text(), body.Text(),
               fields.Host.Text());
    STRING title = OSYS::GetStringFromResource(IDS_MAIL_DIALOG).Token(0, "|", TOKEN_NOTNULL);
    mail.MailDialog(IDD_MAILDIALOG, title.Text());
  } else {
    Logit("SendUninstallFeedback no usable mail setting %s\n", setting.Safe());
  }
  return 1;
}

bool HasUsableMailSetting() {
  FEEDBACKMAIL fields;
  STRING setting;
  bool usable = ReadMailFields(&fields, &setting);
  Logit("SETUP::Uninstall mail setting '%s' usable= %d\n", setting.Safe(), (int)usable);
  return usable;
}
