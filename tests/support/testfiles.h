// Whole files read and written by the tests, byte for byte, and folders made, through the C
// library only, so that the native archive tests can use them as well.
#pragma once

#include <string>

// The bytes of a file; `whenMissing` when it cannot be opened.
std::string ReadFile(const std::string& name, const std::string& whenMissing = std::string());
// Writes `bytes` as the whole file; a file that cannot be opened fails the running test.
void WriteFile(const std::string& name, const std::string& bytes);
// Makes the folder `path` (its parent must exist); one that exists already is no fault.
void MakeDir(const std::string& path);
