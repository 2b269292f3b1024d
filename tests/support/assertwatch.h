// Watches the code's own assertions (not GoogleTest's) from its construction on: how many
// failed, the text of the latest, and the latest report that assert.log holds.
#pragma once

#include <string>

class ASSERTWATCH {
 public:
  ASSERTWATCH();
  int Count() const;
  // The latest failed assertion's text, "" while none failed.
  std::string Last() const;
  // The latest report in assert.log of the current folder, from its "--- " line on.
  static std::string LastReport();

 private:
  int start;
};
