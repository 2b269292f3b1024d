// String and template ids of the language libraries. Copy step and program group step.
#pragma once

// Copy step: page template with its text (201) and the progress bar's placeholder (901);
// heading and sub-heading; the page texts while and after copying; the retry question.
#define IDD_COPYPAGE 2004
#define IDC_COPY_TEXT 201
#define IDC_COPY_PROGRESS 901
#define IDS_COPY_HEADING 2906
#define IDS_COPY_SUBHEADING 2907
#define IDS_COPY_RUNNING 2909
#define IDS_COPY_DONE 2911
#define IDS_COPY_RETRY 2988
// Why an entry failed ("$ARCHIVE": the payload archive), the page text and box after a
// declined retry ("$FILE", "$REASON", "$PROGRAM"), and the box for a damaged payload ("$FILE",
// "$ARCHIVE"); both say the copy was undone.
#define IDS_COPY_WHY_DAMAGED 3470
#define IDS_COPY_WHY_INUSE 3471
#define IDS_COPY_WHY_DISKFULL 3472
#define IDS_COPY_WHY_DENIED 3473
#define IDS_COPY_WHY_OTHER 3474
#define IDS_COPY_FAILED 3475
#define IDS_COPY_DAMAGED 3476
// No journal of the copy can be begun ("$DIR": the folder of the journals): the setup stops.
#define IDS_COPY_NO_JOURNAL 3481

// Program group step: page template with the group choice (401 user, 402 all users, 403 none)
// and the desktop icon box (301); heading and sub-heading; the uninstall shortcut's name.
#define IDD_GROUPPAGE 2005
#define IDC_GROUP_DESKTOP 301
#define IDC_GROUP_USER 401
#define IDC_GROUP_ALLUSERS 402
#define IDC_GROUP_NONE 403
// The group's name (StartmenuName in place of "$GROUP").
#define IDC_GROUP_NAME 202
#define IDS_GROUP_HEADING 2916
#define IDS_GROUP_SUBHEADING 2917
#define IDS_GROUP_UNINSTALL 2998
