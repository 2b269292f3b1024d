#include "uninstall/uninstalldriver.h"

#include "frame/oxlan.h"

// The record, the relaunch and the removal wizard come with the uninstall steps; until then
// the driver only reports that it was reached.
int Uninstall(const char* ownPath) {
  Logit("Uninstall own path= %s\n", ownPath ? ownPath : "<NULL>");
  return 0;
}
