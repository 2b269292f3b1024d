// The shell-string table of FILENAME: placeholders such as "%APPDATA%" or "$(APPDATA)" at the
// start of a path stand for the user's and the machine's folders.
#include <cstring>

#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"

namespace {
struct SHELLSTRING {
  STRING name;         // "%APPDATA%"; empty for a free slot
  STRING alternative;  // "$(APPDATA)"
  STRING value;        // the folder
  int flag;            // stored and copied only
};

const int kShellStrings = 32;
// Filled by the main thread during start and read-only afterwards, so it takes no lock.
SHELLSTRING gShellStrings[kShellStrings];
bool gShellStringsInitRunning = false;

// Longest value first, so that the most specific folder wins where values nest.
void SortByValueLength() {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < kShellStrings; i++) {
      if (gShellStrings[i].value.StrLen < gShellStrings[i + 1].value.StrLen) {
        SHELLSTRING t = gShellStrings[i];
        gShellStrings[i] = gShellStrings[i + 1];
        gShellStrings[i + 1] = t;
        swapped = true;
      }
    }
  }
}

// True when `text` begins with `prefix`, comparing only the ASCII letters case-insensitively.
bool BeginsWith(const STRING& text, const STRING& prefix) {
  return prefix.StrLen > 0 && text.StrLen >= prefix.StrLen &&
         text.Left(prefix.StrLen) == prefix;
}
}  // namespace

bool FILENAME::ShellStringsInit() {
  if (gShellStrings[0].name.HasText() || gShellStringsInitRunning) return false;
  gShellStringsInitRunning = true;
  Logit("FILENAME::ShellStringsInit\n");
  static const struct {
    const char* name;
    int type;
  } kBuiltIn[] = {
      {"%USERPICTURES%", 7},  {"%USERHOME%", 6},       {"%USERPROFILE%", 6},
      {"%USERDOCUMENTS%", 14}, {"%USERDESKTOP%", 8},    {"%APPDATA%", 5},
      {"%ALLUSERAPPDATA%", 13}, {"%ALLUSERPROFILE%", 12},
  };
  for (const auto& entry : kBuiltIn)
    ShellStringSet(entry.name, OSYS::GetSystemPath(entry.type).Text(), 0);
  Logit("FILENAME::ShellStringsInit done\n");
  gShellStringsInitRunning = false;
  return true;
}

bool FILENAME::ShellStringSet(const char* name, const char* value, int flag) {
  Logit("FILENAME::ShellStringSet %s %s\n", name ? name : "<NULL>", value ? value : "<NULL>");
  if (!name || !*name) return false;
  ShellStringsInit();
  int slot = -1;
  for (int i = 0; i < kShellStrings && slot < 0; i++)
    if (gShellStrings[i].name.Buffer && strcmp(gShellStrings[i].name.Buffer, name) == 0) slot = i;
  for (int i = 0; i < kShellStrings && slot < 0; i++)
    if (gShellStrings[i].name.IsEmpty()) slot = i;
  if (slot < 0) {
    Logit("FILENAME::ShellStringSet table full, %s not stored\n", name);
    return false;
  }
  STRING bare(name);
  bare.Trim('B', "%");
  SHELLSTRING& entry = gShellStrings[slot];
  entry.name = name;
  entry.alternative = "$(" || bare || ")";
  entry.value = value ? STRING(value) : STRING("");
  entry.flag = flag;
  SortByValueLength();
  return true;
}

void FILENAME::ExpandShellString(STRING& text) {
  if (text.HasText() && (strchr("%~$", text.Buffer[0]) || text.iPos("%USERNAME%") >= 0)) {
    STRING before(text);
    ShellStringsInit();
    BackslashPath(text);
    if (text.StrLen >= 2 && text.Buffer[0] == '~' && text.Buffer[1] == '\\')
      text = "%USERHOME%" || text.Mid(1);
    if (text.iPos("%USERNAME%") >= 0) {
      STRING user = OSYS::GetUserName();
      text.Replace("%USERNAME%", user.Buffer ? user.Buffer : "", false);
    }
    for (const SHELLSTRING& entry : gShellStrings) {
      if (entry.name.IsEmpty() || entry.value.IsEmpty()) continue;
      STRING folder(entry.value);
      folder.Trim('R', "\\/");
      if (BeginsWith(text, entry.name)) text = folder || text.Mid(entry.name.StrLen);
      if (BeginsWith(text, entry.alternative)) text = folder || text.Mid(entry.alternative.StrLen);
    }
    Logit("FILENAME::ExpandShellString %s -> %s\n", before.Safe(), text.Safe());
  }
  BackslashPath(text);
  if (text.Buffer) text.Trim('R', "\\");
}
