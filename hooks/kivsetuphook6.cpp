#include "hooks/kivsetuphooks.h"

// The hook of KIV from 5.6 on. Its reactions to the reasons come with the product's own
// install pages and settings take-over; for now it only reports each call.
int WINAPI SETUP::NewSetupHookKIV6(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR p6) {
  LogKivHookCall(reason, value, p6);
  return 1;
}
