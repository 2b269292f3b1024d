#include "setup/installdriver.h"

#include "frame/oxlan.h"

// The wizard and its steps come with the install pages; until then the driver only reports
// that it was reached.
int SETUP::Install() {
  Logit("SETUP::Install\n");
  return 0;
}
