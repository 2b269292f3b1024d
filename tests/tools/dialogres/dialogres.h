// Template and control ids of the test dialogs in dialogres.dll (shared by the .rc and the tests).
#pragma once

// Every kind of bound control, the rule targets and the buttons of a data dialog.
#define DLG_DATA 100
// A template without any of the controls that DLG_DATA's items bind.
#define DLG_EMPTY 102
// A template that asks the system to leave the focus alone (child 800).
#define DLG_FOCUS 103
// A wizard-like frame with a page area, Back, Next and Cancel, and its page.
#define DLG_FRAME 104
#define DLG_PAGE 105
// A child dialog used as a sub-dialog of a DATADIALOGBOX.
#define DLG_SUB 106

#define IDC_FOLDER 202        // entry with its label at 55202
#define IDC_ICONBOX 203       // auto check box
#define IDC_TYPICAL 204       // auto radio buttons of one group
#define IDC_CUSTOM 205
#define IDC_LISTRECT 206      // grey placeholder rectangle for a list box
#define IDC_DROPLIST 207      // drop-down list
#define IDC_DROPCOMBO 208     // drop-down combo
#define IDC_NAME 209          // second entry with its label at 55209
#define IDC_THREESTATE 210    // 3-state box that the program sets
#define IDC_PLAINCHECK 211    // check box that the program checks
#define IDC_PLAINRADIO 212    // radio button that the program checks
#define IDC_STATICTEXT 213    // a plain text
#define IDC_LISTBOX 214       // a list box of the template
#define IDC_PANEL 215         // a static with WS_EX_CONTROLPARENT
#define IDC_SIMPLECOMBO 216   // a combo box with an always visible list
#define IDC_BROWSE 110
#define IDC_RUN 111
#define IDC_EXTRA 112
#define IDC_BLACKRECT 217     // black placeholder rectangle

#define IDC_FOCUS1 301
#define IDC_FOCUS2 302
#define IDC_FOCUS3 303

#define IDC_HEADER 666
#define IDC_PAGEAREA 914
#define IDC_BACK 148
#define IDC_NEXT 149
#define IDC_PAGEENTRY 1001    // entry with its label at 56001
#define IDC_PAGEBUTTON 1002
#define IDC_PAGECHECK 1003
#define IDC_SUBENTRY 401
