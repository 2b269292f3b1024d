#include "hooks/kivsetuphooks.h"

// The hook of KIV from 4.8 to before 5.6. Its reactions to the reasons come with the product's own
// install pages and settings take-over; for now it only reports each call.
int WINAPI SETUP::NewSetupHookKIV5(int reason, int value, INT_PTR, INT_PTR, INT_PTR, INT_PTR p6) {
  LogKivHookCall(reason, value, p6);
  return 1;
}
