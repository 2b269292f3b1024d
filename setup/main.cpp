#include "setup/main.h"

#include "frame/oxlan.h"
#include "frame/oxlanapp.h"
#include "os/osys.h"
#include "resources/strings.h"

int AppMain(int argc, char** argv, char** /*envp*/) {
  Logit("SETUP::AppMain argc= %d\n", argc);
  OXLANAPP::SetApplication(STRING(argv[0]), STRING("setup"), STRING("1.00"), nullptr);
  Logit("SETUP::AppMain language %s (gLocale= %d)\n",
        OSYS::GetStringFromResource(IDS_LANGUAGE_NAME).Safe(), gLocale);
  return 0;
}
