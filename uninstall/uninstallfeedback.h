// The feedback of a removal: an anonymous note from the feedback page, composed as a mail to
// the maker and handed to EMAIL's review-and-send dialog.
#pragma once

#include <windows.h>

#include "core/strings.h"

// The fields of one feedback mail.
struct FEEDBACKMAIL {
  STRING Sender, Receiver, Host, Subject;
};

// Builds the mail fields from a mail setting, the product's name and version (empty version:
// "0.00"); false, with `mail` unusable, when the setting has no receiver with "@" or no host
// with ".".
bool ComposeUninstallFeedback(const STRING& setting, const STRING& appName, const STRING& version,
                              FEEDBACKMAIL* mail);
// True when the product's record holds a mail setting a note can be sent with: only then does
// the removal show its feedback page.
bool HasUsableMailSetting();
// The press action of the feedback page's send button: `value` is the id of the note's entry
// in `dialog`; the record gives the version and mail setting. Always 1.
int SendUninstallFeedback(INT_PTR userData, int value, HWND dialog, STRING& text);
