// String and template ids of the language libraries. Files in use and the restart they need.
#pragma once

// The question which programs to close: its template with the text (201), the list of the
// programs (301), "close them" (401) and "do not close" (402); the text before a copy and before
// a removal ("$PROGRAM": AppName).
#define IDD_FILESINUSE 2050
#define IDC_INUSE_TEXT 201
#define IDC_INUSE_LIST 301
#define IDC_INUSE_CLOSE 401
#define IDC_INUSE_KEEP 402
#define IDS_INUSE_COPY 3500
#define IDS_INUSE_REMOVAL 3501

// The finish page of a run whose files wait for the next restart: the note, and the choices
// to restart now or later (controls made on the page at run time).
#define IDS_RESTART_NOTE 3502
#define IDS_RESTART_NOW 3503
#define IDS_RESTART_LATER 3504
#define IDC_RESTART_NOW 3503
#define IDC_RESTART_LATER 3504
