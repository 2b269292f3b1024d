// Paths between the Linux host and Wine: a Linux path given at build time as the Windows path
// of drive Z:, and a file of the test's folder as the Linux path that host tools open.
#pragma once

#include <string>

std::string WinPath(std::string unixPath);
// "" when Wine's conversion is not there (not under Wine) or fails.
std::string UnixPath(const std::string& name);
// Runs `command` with the host's /bin/sh and waits up to 30 s for it (under Wine only); true
// when it ended with exit code 0. Used for what Windows programs cannot make here: symbolic links.
bool RunHostShell(const std::string& command);
// A symbolic link at `link` (a Windows path) to the folder `target` (a Windows path), made from
// the host's side; Wine shows it as a folder with the reparse-point attribute.
bool MakeHostLink(const std::string& target, const std::string& link);
