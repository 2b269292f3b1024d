// The keys that setup.exe and its built-in hooks read from setup.cfg and from the advertising
// file, with the form of their values: the checker's dictionary, kept in step by a test.
#pragma once

#include <cstddef>

enum CONFIGFORM {
  CONFIGFORM_TEXT,
  CONFIGFORM_FLAG,    // a decimal number, on when not 0
  CONFIGFORM_NUMBER,  // a decimal number, within `low`..`high` when high >= low
  CONFIGFORM_LIST,    // entries separated by "|", their elements by ";"
  CONFIGFORM_PATH,
};

enum CONFIGFILE { CONFIGFILE_SETUP, CONFIGFILE_ADVERT };

struct CONFIGKEY {
  const char* name;
  CONFIGFILE file;
  CONFIGFORM form;
  int low, high;
};

extern const CONFIGKEY kConfigKeys[];
extern const int kConfigKeyCount;

// The key of `file` named `name` (case-insensitive), or null.
const CONFIGKEY* FindConfigKey(CONFIGFILE file, const char* name, size_t length);

// The language suffixes of the shipped language libraries (their string 2980).
extern const char* const kConfigSuffixes[];
extern const int kConfigSuffixCount;
