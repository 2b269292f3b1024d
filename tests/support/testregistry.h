// Reading the registry in the tests' checks: whether a key is there and a value's text, with
// a marker text in place of a key or value that is absent.
#pragma once

#include <windows.h>

#include <string>

bool KeyExists(HKEY root, const std::string& key);
// The text of a string value (up to 2047 bytes); `noKey` or `noValue` when either is absent.
std::string RegistryText(HKEY root, const std::string& key, const char* name,
                         const std::string& noKey = "<absent>", const std::string& noValue = "<absent>");
