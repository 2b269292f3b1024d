#include "tests/support/assertwatch.h"

#include "frame/oxlan.h"
#include "tests/support/testfiles.h"

ASSERTWATCH::ASSERTWATCH() : start(gAssertFailures) {}

int ASSERTWATCH::Count() const { return gAssertFailures - start; }

std::string ASSERTWATCH::Last() const { return Count() ? std::string(gLastAssertion) : std::string(); }

std::string ASSERTWATCH::LastReport() {
  std::string log = ReadFile("assert.log");
  size_t at = log.rfind("--- ");
  return at == std::string::npos ? std::string() : log.substr(at);
}
