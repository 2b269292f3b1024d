// Stand-in of a product's service program "service.exe". Appends its argument, its working
// directory and its console title as one line to "service.log" beside itself, and exits with
// the number in "service.exit" beside itself for /STOP (0 when that file is missing) and with
// 0 for anything else.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  char self[MAX_PATH + 1] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dir(self);
  dir = dir.substr(0, dir.find_last_of('\\') + 1);
  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  STARTUPINFOA si;
  GetStartupInfoA(&si);
  std::string args;
  for (int i = 1; i < argc; i++) args += (i > 1 ? " " : "") + std::string(argv[i]);

  FILE* log = fopen((dir + "service.log").c_str(), "ab");
  if (log) {
    fprintf(log, "%s|%s|%s\n", args.c_str(), cwd, si.lpTitle ? si.lpTitle : "");
    fclose(log);
  }
  int code = 0;
  FILE* exitFile = fopen((dir + "service.exit").c_str(), "r");
  if (exitFile) {
    if (args == "/STOP" && fscanf(exitFile, "%d", &code) != 1) code = 0;
    fclose(exitFile);
  }
  return args == "/STOP" ? code : 0;
}
