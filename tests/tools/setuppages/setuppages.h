// Page templates and control ids of the wizard frame tests in setuppages.dll, and the steps that
// the test hook library inserts.
#pragma once

#define PAGE_ENTRY 20001  // an entry field, a push button and a check box, with a border
#define PAGE_TEXT 20002   // only a text
#define PAGE_HOOKA 20003  // the pages of the test hook library
#define PAGE_HOOKB 20004

#define IDC_PAGE_ENTRY 1101
#define IDC_PAGE_BUTTON 1102
#define IDC_PAGE_CHECK 1103
#define IDC_PAGE_TEXT 1104

// Step ids of the two pages that the test hook library inserts at reason 0.
#define HOOKSTEP_A 21
#define HOOKSTEP_B 22
