// The text of the code's own string types for comparisons and failure messages, with "<null>"
// for a string that holds no buffer, so that null and empty stay apart.
#pragma once

#include <string>

#include "core/strings.h"

std::string Str(const STRING& s);
std::string Str(const STRING* s);
