// String and template ids of the language libraries. Built-in KIV product hooks: their pages and questions.
#pragma once

// Pages added after the program group: data folder (radios 401-405, entry 201, browse 101) and
// usage type (radios 401-405, list 501), each with its heading and sub-heading.
#define IDD_KIV_DATAFOLDER 2010
#define IDD_KIV_USAGE 2011
#define IDS_KIV_DATAFOLDER_TITLE 2920
#define IDS_KIV_DATAFOLDER_SUBTITLE 2921
#define IDS_KIV_USAGE_TITLE 2922
#define IDS_KIV_USAGE_SUBTITLE 2923
// Take-over question (one %s: the previous version's folder); the usage list's choices, "|" apart.
#define IDS_KIV_TAKEOVER_QUESTION 2950
#define IDS_KIV_USAGE_CHOICES 2951
// Removal: the question about the data folder, in two halves ($PROGRAM, $DIR); its caption is the
// removal's title IDS_REMOVE_TITLE.
#define IDS_KIV_REMOVE_DATA1 3010
#define IDS_KIV_REMOVE_DATA2 3011
// Hint on the install-directory page (control 202) when a previous version was found.
#define IDS_KIV5_DIRECTORY_HINT 3013
#define IDS_KIV6_DIRECTORY_HINT 3014
// KIV5's labels of the data-folder radios 401-405, whose folders differ from KIV6's.
#define IDS_KIV5_FOLDER_LABEL1 2960
#define IDS_KIV5_FOLDER_LABEL2 2961
#define IDS_KIV5_FOLDER_LABEL3 2962
#define IDS_KIV5_FOLDER_LABEL4 2963
#define IDS_KIV5_FOLDER_LABEL5 2964

// Controls of the install-directory page and of the added pages that the hooks use.
#define IDC_KIV_FOLDER_ENTRY 201
#define IDC_KIV_HINT 202
#define IDC_KIV_BROWSE 101
#define IDC_KIV_RADIO1 401
#define IDC_KIV_USAGE_LIST 501
