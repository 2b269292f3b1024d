// Notely, the demo product's program: shows the note file named on its command line (or a
// greeting) in a window, and with -version prints its version to the console for scripts.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string ReadNote(const char* path) {
  std::string text;
  FILE* f = std::fopen(path, "rb");
  if (!f) return "The note " + std::string(path) + " cannot be read.";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < 60000)
    text.append(buffer, n);
  std::fclose(f);
  return text;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (std::strcmp(commandLine, "-version") == 0) {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
      FILE* out = std::fopen("CONOUT$", "w");
      if (out) {
        std::fputs("Notely 1.2\n", out);
        std::fclose(out);
      }
    }
    return 0;
  }
  std::string path(commandLine);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  std::string text = path.empty() ? "Welcome to Notely, the demo product." : ReadNote(path.c_str());
  MessageBoxA(nullptr, text.c_str(), "Notely", MB_OK | MB_ICONINFORMATION);
  return 0;
}
