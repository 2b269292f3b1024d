#include "archive/zipnames.h"

#include <cstring>

#include "archive/zipmatch.h"

namespace {

// Windows opens these as devices whatever the folder or extension ("nul.txt" too).
bool IsDeviceName(const std::string& component) {
  std::string base;
  for (char c : component) {
    if (c == '.') break;
    base += ZipUpper(c);
  }
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  for (const char* d : kDevices)
    if (base == d) return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// Only dots and spaces: Windows trims trailing dots and spaces, so ".. " is "..".
bool IsDotsAndSpaces(const std::string& component) {
  for (char c : component)
    if (c != '.' && c != ' ') return false;
  return true;
}

}  // namespace

bool ZipMapName(const std::string& name, bool fat, ZIPPATH* path, const char** reason) {
  path->components.clear();
  path->directory = false;
  *reason = "";
  std::string s(name);
  for (char& c : s)
    if (c == '\\') c = '/';
  if (!s.empty() && s[0] == '/') {
    *reason = "absolute path";
    return false;
  }
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    *reason = "drive letter";
    return false;
  }
  path->directory = !s.empty() && s.back() == '/';

  std::string mapped;
  mapped.reserve(s.size());
  for (char c : s) {
    unsigned char u = (unsigned char)c;
    if (u < 0x20 || u == 0x7F) continue;  // not printable
    if (c == ':') c = '_';
    else if (c == ' ' && fat) c = '_';
    mapped += c;
  }
  // A version suffix (";" and digits only) at the end of the name goes.
  if (!path->directory) {
    size_t semi = mapped.rfind(';');
    if (semi != std::string::npos &&
        mapped.find_first_not_of("0123456789", semi + 1) == std::string::npos)
      mapped.erase(semi);
  }

  size_t start = 0;
  while (start <= mapped.size()) {
    size_t end = mapped.find('/', start);
    if (end == std::string::npos) end = mapped.size();
    std::string component = mapped.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (IsDotsAndSpaces(component)) {
      *reason = "parent directory reference";
      return false;
    }
    if (IsDeviceName(component)) {
      *reason = "device name";
      return false;
    }
    path->components.push_back(component);
  }
  if (path->components.empty() && !path->directory) {
    *reason = "empty name";
    return false;
  }
  return true;
}
