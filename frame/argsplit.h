// ARGSPLIT: command-line text split into arguments as the Windows C runtime and
// CommandLineToArgvW split it. Plain code over the text, so that every rule can be table-tested.
#pragma once

#include <string>

namespace ARGSPLIT {
// Splits `text` in place and stores a pointer to each argument in `slots` (room for max + 1).
// With `program` the first argument is a program name: quotes group it and are dropped,
// backslashes are plain characters. The other arguments end at a blank or tab outside quotes;
// quotes may open and close anywhere inside one; 2n backslashes before a quote give n and the
// quote groups, 2n+1 give n and a literal quote; "" inside quotes is a literal quote; other
// backslashes are plain. After `max` arguments the rest of the text becomes one more argument,
// unchanged. Returns the number of arguments stored.
int Split(char* text, bool program, char** slots, int max);
// `arg` written so that Split gives it back unchanged as one argument (not the program name):
// as it is when it holds no blank, tab or quote, else in quotes with its backslashes doubled
// where they stand before a quote or the closing one.
std::string Quote(const std::string& arg);
}  // namespace ARGSPLIT
