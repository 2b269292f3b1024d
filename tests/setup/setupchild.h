// Helpers of the tests that run setup.exe as a child process: a folder with a copy of the
// program and its libraries, a run driven by the pilot, and the file helpers they use.
#pragma once

#include <string>

#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/tools/pilot/pilot_client.h"

// A fresh folder "verbs_<name>" in the current one with a copy of setup.exe, its language
// libraries and, when named, a variant of the test hook library ("full", "nonew", "noaux");
// `sub` puts the program into a subfolder. Returns the program's folder.
std::string MakeFolder(const std::string& name, const char* hookVariant = nullptr,
                       const std::string& sub = "");
// Runs setup.exe of `dir` with `args`; `script` answers its boxes and ends with "exit".
// The hook library records into `dir`\setuphook.log.
PILOTRUN RunSetup(const std::string& dir, const std::string& args, const std::string& script);
// A script that expects one box with `caption` and `text` (none when `text` is null),
// answers it with OK and expects `exitCode`.
std::string BoxScript(const char* caption, const char* text, int exitCode);
// The run started, its script ran through and the program ended with `exitCode`.
void ExpectRun(const PILOTRUN& run, int exitCode, const std::string& what);
