// String and template ids of the language libraries. Removal wizard: feedback, remove mode, removal pages and texts.
#pragma once

// Removal driver: window title ("OxLan" becomes the product's name), the confirmation asked
// before anything is removed ("$PROGRAM") and the wizard's cancel question.
#define IDS_REMOVE_TITLE 2901
#define IDS_REMOVE_CONFIRM 2989
#define IDS_REMOVE_CANCEL 2997

// Headings and sub-headings of the three removal steps.
#define IDS_FEEDBACK_HEADING 2932
#define IDS_FEEDBACK_SUBHEADING 2933
#define IDS_MODE_HEADING 2934
#define IDS_MODE_SUBHEADING 2935
#define IDS_REMOVING_HEADING 2936
#define IDS_REMOVING_SUBHEADING 2937

// Heading once the removal is done, and the closing text after removing everything.
#define IDS_REMOVED_HEADING 2938
#define IDS_REMOVED_ALL 2939
// The two halves of the remove-everything question ("$PROGRAM", "$DIR").
#define IDS_REMOVE_ALL_CONFIRM1 3008
#define IDS_REMOVE_ALL_CONFIRM2 3009

// Feedback page: the note (up to 1024 characters) and the button that mails it.
#define IDD_FEEDBACKPAGE 2013
#define IDC_FEEDBACK_TEXT 202
#define IDC_FEEDBACK_SEND 110
// Remove-mode page: keep the user's data (0) or remove everything (1).
#define IDD_MODEPAGE 2014
#define IDC_MODE_KEEP 401
#define IDC_MODE_ALL 402
// Removal page: the progress bar's place and the two closing texts.
#define IDD_REMOVINGPAGE 2015
#define IDC_REMOVING_PROGRESS 901
#define IDC_REMOVING_DONE 201
#define IDC_REMOVING_DONEALL 202
