// Small text checks of the tests over std::string: a part within a text, how often it occurs,
// ASCII lower case, and lines joined for one comparison with a readable failure message.
#pragma once

#include <string>
#include <vector>

bool Contains(const std::string& text, const std::string& part);
// How often `what` occurs in `text`, overlapping occurrences counted.
int Count(const std::string& text, const std::string& what);
// ASCII letters in lower case; other bytes stay.
std::string Lower(std::string s);
// Each line followed by "\n".
std::string Join(const std::vector<std::string>& lines);
