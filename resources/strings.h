// Identifiers of the language libraries' strings that the program addresses by number.
#pragma once

#define IDS_DEFAULT_TITLE 10001
#define IDS_LANGUAGE_NAME 10002

// Extraction wrapper: overwrite question (one %s: the file's display name) and its caption.
#define IDS_UNZIP_ASK_OVERWRITE 2992
#define IDS_UNZIP_ASK_CAPTION 2993

// Setup engine: caption of every setup message box, and the command verbs' messages.
#define IDS_SETUP_CAPTION 2900
#define IDS_VERB_PRINTER_ADDED 3300
#define IDS_VERB_PRINTER_REMOVED 3301
#define IDS_VERB_REG_NOT_WRITTEN 3302
#define IDS_VERB_REG_WRITTEN 3303

// Mail dialog of the uninstall feedback: its template, and its window title (text before "|").
#define IDD_MAILDIALOG 2090
#define IDS_MAIL_DIALOG 2995

// Setup configuration: the suffix of the language-specific keys of setup.cfg (AppName.ger).
#define IDS_CONFIG_SUFFIX 2980
// A required key of setup.cfg is missing; "$KEY" is replaced by the key's name.
#define IDS_CONFIG_MISSING_KEY 2979

// Wizard frame: its template with the control ids, and the caption of Cancel on the last step.
#define IDD_SETUPFRAME 10702
#define IDC_FRAME_HEADING 666
#define IDC_FRAME_SUBHEADING 667
#define IDC_FRAME_ICON 916
#define IDC_FRAME_HEADER 915
#define IDC_FRAME_PAGEAREA 914
#define IDC_FRAME_PLACEHOLDER 901
#define IDC_FRAME_BACK 148
#define IDC_FRAME_NEXT 149
#define IDS_WIZARD_CLOSE 3000

// Each area of the setup keeps its ids in a header of its own.
#include "strings_pages.h"
#include "strings_copygroup.h"
#include "strings_driver.h"
#include "strings_removal.h"
#include "strings_kiv.h"
#include "strings_inuse.h"
