#include "hooks/kivsetuphooks.h"

// The hook of KIV before 4.8. Its reactions to the reasons come with the product's own
// install pages and settings take-over; for now it only reports each call.
int WINAPI SETUP::NewSetupHookKIV4(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR p6) {
  LogKivHookCall(reason, value, p6);
  return 1;
}
