// Files and folders of the tests under Windows: whether a path exists, the test program's own
// folder and the libraries in it, the current folder, and removing a scratch tree.
#pragma once

#include <windows.h>

#include <string>

bool Exists(const std::string& path);
// The folder of the running test program, with its trailing backslash.
std::string BinDir();
// Loads a library of the test program's folder (a language library, the pages); null on failure.
HMODULE LoadBeside(const char* name);
// The current folder, without a trailing backslash ("" if it cannot be read).
std::string CurrentDir();
// Removes a folder with all it holds, read-only files and folders too; no trace if it is absent.
void RemoveTree(const std::string& dir);
