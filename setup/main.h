// The setup engine's main function: names the application, loads its language library and
// runs one command verb, the uninstall driver or the install driver.
#pragma once

int AppMain(int argc, char** argv, char** envp);
