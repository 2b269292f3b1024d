// String and template ids of the language libraries. Install pages: welcome, licence, directory, advertising, finish.
#pragma once

// Welcome page: the install type (401 new, 402 repair, 403 update); heading (followed by the
// product's title) and sub-heading.
#define IDD_WELCOMEPAGE 2001
#define IDC_WELCOME_NEW 401
#define IDC_WELCOME_REPAIR 402
#define IDC_WELCOME_UPDATE 403
#define IDS_WELCOME_HEADING 2912
#define IDS_WELCOME_SUBHEADING 2913

// Licence page: the text (201), the agreement box (301) and the print button (101); heading
// and sub-heading; the licence language (49 German, 12 French, anything else English).
#define IDD_LICENSEPAGE 2003
#define IDC_LICENSE_TEXT 201
#define IDC_LICENSE_AGREE 301
#define IDC_LICENSE_PRINT 101
#define IDS_LICENSE_HEADING 2904
#define IDS_LICENSE_SUBHEADING 2905
#define IDS_LICENSE_LANGUAGE 2984

// Directory page: the folder (201), the browse button (101) and a hint line for the product
// hooks (202); heading, also the folder browser's caption, and sub-heading.
#define IDD_DIRECTORYPAGE 2002
#define IDC_DIRECTORY_ENTRY 201
#define IDC_DIRECTORY_BROWSE 101
#define IDC_DIRECTORY_HINT 202
#define IDS_DIRECTORY_HEADING 2902
#define IDS_DIRECTORY_SUBHEADING 2903
// The chosen folder is a drive, the Windows folder or a system folder ("$DIR": the folder).
#define IDS_DIRECTORY_NOT_OWN 3025

// Advertising page: two teasers (650, 651), the description (201) and the web link (101);
// heading ("$PROG": the product's AppName) and sub-heading ("$PROG": its Product text).
#define IDD_ADVERTISEPAGE 2006
#define IDC_ADVERTISE_TEASER1 650
#define IDC_ADVERTISE_TEASER2 651
#define IDC_ADVERTISE_TEXT 201
#define IDC_ADVERTISE_LINK 101
#define IDS_ADVERTISE_HEADING 2914
#define IDS_ADVERTISE_SUBHEADING 2915

// Finish page: the closing message (651) and the picture (2070, the program's bitmap 2070);
// heading and sub-heading ("$PROG": AppName).
#define IDD_FINISHPAGE 2009
#define IDC_FINISH_TEXT 651
#define IDC_FINISH_PICTURE 2070
#define IDS_FINISH_HEADING 2918
#define IDS_FINISH_SUBHEADING 2919
