// The review-and-send dialog of EMAIL: the fields in entries, a Send button that runs the SMTP
// session, and a status line.
#include "net/email.h"

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "toolkit/datadialogs.h"
#include "toolkit/msgbox.h"

namespace {
const int kReceiverId = 1001;
const int kSenderId = 1002;
const int kSubjectId = 1003;
const int kBodyId = 1004;
const int kStatusId = 1005;
const int kSendId = 1009;
const int kFieldLength = 128;
const int kBodyLength = 8192;
// A body shorter than this is not worth a mail.
const int kMinimumBody = 4;

// Title and question of the connection box, sending, sent, error prefix, error box, done.
const char kTextsGerman[] =
    "Internet Verbindung|Bitte klicken Sie auf OK, wenn Sie eine Internetverbindung hergestellt "
    "haben.|Sende eMail ...|Die eMail wurde verschickt. Vielen Dank!|Fehler: |Es ist ein Fehler "
    "aufgetreten ($error).\r\rBitte versuchen Sie es noch einmal oder schicken Sie den Text per "
    "Post, Fax oder mit Ihrem eigenen eMail Programm.|Fertig";
const char kTextsEnglish[] =
    "Internet Connection|Please press OK when an Internet connection is available|Sending mail "
    "...|Your mail has been sent. Thank you!|Error: |An error occurred ($error)!\r\rPlease try the "
    "send button again or use fax/mail or your own email program to send the text.|Done";

STRING Text(int field) {
  return STRING(OXLANAPP::IsGerman() ? kTextsGerman : kTextsEnglish).Token(field, "|", TOKEN_NOTNULL);
}

WINDOW Item(HWND dialog, int id) { return WINDOW(GetDlgItem(dialog, id)); }
}  // namespace

bool EMAIL::MailDialog(int templateId, const char* title) {
  Logit("EMAIL::MailDialog template= %d, title= %s\n", templateId, title ? title : "<NULL>");
  DATADIALOGBOX dialog(templateId, nullptr);
  if (!dialog.IsValid()) return false;
  dialog.SetText(title ? title : "");
  // The dialog edits copies; the Send button reads the entries into the mail itself.
  STRING receiver = Receiver();
  STRING sender = Sender;
  STRING subject = Subject;
  STRING body = Body;
  STRING pushText("");
  dialog.AddItem(new DATAENTRY(kReceiverId, &receiver, kFieldLength));
  SendDlgItemMessageA(dialog.Hwnd(), kReceiverId, EM_SETREADONLY, TRUE, 0);
  dialog.AddItem(new DATAENTRY(kSenderId, &sender, kFieldLength));
  dialog.AddItem(new DATAENTRY(kSubjectId, &subject, kFieldLength));
  dialog.AddItem(new DATAENTRY(kBodyId, &body, kBodyLength));
  Item(dialog.Hwnd(), kBodyId).AddStyle(ES_WANTRETURN);
  dialog.AddItem(new DATAPUSH(kSendId, &pushText, OnSendPressed, (INT_PTR)this, 0));
  Item(dialog.Hwnd(), IDCANCEL).SetText(OXLANAPP::IsGerman() ? "Abbruch" : "Cancel");
  Sent = false;
  dialog.Execute(false);
  Logit("EMAIL::~MailDialog sent= %d\n", Sent);
  return Sent;
}

int EMAIL::OnSendPressed(INT_PTR userData, int value, HWND dialog, STRING& text) {
  (void)value;
  (void)text;
  EMAIL* mail = reinterpret_cast<EMAIL*>(userData);
  ASSERT(mail);
  if (!mail) return 0;
  mail->SetReceiver(Item(dialog, kReceiverId).GetText());
  mail->Sender = Item(dialog, kSenderId).GetText();
  mail->Subject = Item(dialog, kSubjectId).GetText();
  mail->Body = Item(dialog, kBodyId).GetText();
  WINDOW send = Item(dialog, kSendId);
  WINDOW cancel = Item(dialog, IDCANCEL);
  WINDOW status = Item(dialog, kStatusId);
  send.Enable(false);
  cancel.Enable(false);
  Logit("EMAIL::OnSendPressed body length= %d\n", mail->Body.Length());
  if (mail->Body.Length() >= kMinimumBody) {
    WINOXLAN::InfoMsgBox(nullptr, Text(0).Safe(), Text(1).Safe());
    status.SetText(Text(2).Safe());
    STRING title = WINDOW(dialog).GetText();
    char error[256];
    if (mail->Send(error, sizeof error)) {
      status.SetText(Text(3).Safe());
      WINOXLAN::InfoMsgBox(dialog, title.Safe(), Text(3).Safe());
      mail->Sent = true;
    } else {
      status.SetText((Text(4) || error).Safe());
      STRING message = Text(5);
      message.Replace("$error", error);
      WINOXLAN::ErrorMsgBox(dialog, title.Safe(), message.Safe());
      send.Enable(true);
    }
  }
  cancel.Enable(true);
  cancel.SetText(Text(6).Safe());
  return 1;
}
