// Paths between the Linux host and Wine: a Linux path given at build time as the Windows path
// of drive Z:, and a file of the test's folder as the Linux path that host tools open.
#pragma once

#include <string>

std::string WinPath(std::string unixPath);
// "" when Wine's conversion is not there (not under Wine) or fails.
std::string UnixPath(const std::string& name);
