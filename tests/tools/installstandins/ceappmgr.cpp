// Stand-in of the Windows CE application manager "CEAppMgr.exe". Writes its command line
// after the program name, and its console title, as two lines to "ceappmgr.log" beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  char self[MAX_PATH + 1] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dir(self);
  dir = dir.substr(0, dir.find_last_of('\\') + 1);
  // The raw command line, so that the quotes the caller put around the argument stay visible.
  const char* line = GetCommandLineA();
  bool quoted = *line == '"';
  const char* p = line + (quoted ? 1 : 0);
  while (*p && (quoted ? *p != '"' : *p != ' ')) p++;
  if (*p == '"') p++;
  while (*p == ' ') p++;
  STARTUPINFOA si;
  GetStartupInfoA(&si);
  FILE* log = fopen((dir + "ceappmgr.log").c_str(), "ab");
  if (!log) return 1;
  fprintf(log, "%s\n%s\n", p, si.lpTitle ? si.lpTitle : "");
  fclose(log);
  return 0;
}
