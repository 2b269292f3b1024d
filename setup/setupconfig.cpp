#include "setup/setupconfig.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/stringarray.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "resources/strings.h"
#include "setup/configfold.h"

HASH gSetupConfig;
STRING gInstallDir;
STRING gInstallType("0");
STRING gSetupTitle;
STRING gCEAppMgrPath;
STRING gProgramGroupDir;
STRING gAllUsersGroup;

STRING ConfigText(HASH& table, const char* key) {
  STRING value = table.Get(key);
  value.MakeNotNull();
  return value;
}

STRING ConfigDefault(HASH& table, const char* key, const char* def) {
  STRING& value = table.Get(key);
  if (value.IsNull() && def) value = def;
  STRING result = value;
  result.MakeNotNull();
  return result;
}

int ConfigNumber(HASH& table, const char* key, const char* def) {
  return ConfigDefault(table, key, def).ToInt();
}

bool ConfigFlag(HASH& table, const char* key, const char* def) {
  return ConfigNumber(table, key, def) != 0;
}

bool ConfigPresent(HASH& table, const char* key) { return table.Contains(key); }

bool ConfigSet(HASH& table, const char* key) {
  return table.Contains(key) && table.Get(key).HasText();
}

STRING ListEntry(const STRING& list, int index) { return list.Token(index, "|", TOKEN_NOTNULL); }

STRING EntryElement(const STRING& entry, int index) {
  return entry.Token(index, ";", TOKEN_NOTNULL);
}

void LocalizeConfig(HASH& table, const char* suffix) {
  int n = suffix ? (int)strlen(suffix) : 0;
  STRINGARRAY names = table.Names();
  for (int i = 0; i < names.Count(); i++) {
    STRING key = *names.GetItem(i);
    CONFIGFOLD fold = FoldLanguageKey(key.Safe(), key.StrLen > 0 ? key.StrLen : 0, suffix);
    if (fold == CONFIGFOLD_KEEP) continue;
    if (fold == CONFIGFOLD_BASE) {
      STRING value = table.Get(key.Buffer);
      STRING base = key.Left(key.StrLen - n);
      table.Remove(key.Buffer);
      table.Get(base.Buffer) = value;
    } else {
      table.Remove(key.Buffer);
    }
  }
  STRINGARRAY folded = table.Names();
  for (int i = 0; i < folded.Count(); i++) {
    STRING key = *folded.GetItem(i);
    if (!TakesConfigPieces(key.Safe(), key.StrLen > 0 ? key.StrLen : 0)) continue;
    for (int piece = 0; piece < kConfigPieces; piece++) {
      std::string name = ConfigPieceName(key.Safe(), piece);
      if (!table.Contains(name.c_str())) continue;
      STRING value = table.Get(name.c_str());
      table.Remove(name.c_str());
      table.Get(key.Buffer).Append(value);
    }
  }
}

STRING FilterWelcomeWarning(const STRING& warning, const STRING& today) {
  STRING text(warning);
  text.MakeNotNull();
  if (text.Left(9) != "ShowOnly=") return text;
  STRING condition = text.Line(0, TOKEN_NOTNULL).Mid(9);
  condition.Trim('R', "\r");
  STRING rest = text.Line(1, TOKEN_REST | TOKEN_NOTNULL);
  if (condition.IsEmpty()) return rest;
  char op = condition.Buffer[0];
  STRING date = condition.Mid(1);
  int order = STRING::Compare(today.Buffer ? today.Buffer : "", date.Buffer);
  bool show = op == '<' ? order <= 0 : op == '>' ? order > 0 : true;
  return show ? rest : STRING("");
}

STRING TodayText() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  STRING today;
  today.Format("%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return today;
}

STRING MissingRequiredKey(HASH& table, bool earlierInstallation) {
  if (!ConfigSet(table, "IniKey")) return STRING("IniKey");
  if (!earlierInstallation && !ConfigSet(table, "InstallPath")) return STRING("InstallPath");
  return STRING();
}

STRING MissingKeyMessage(const STRING& key) {
  STRING text = OSYS::GetStringFromResource(IDS_CONFIG_MISSING_KEY);
  text.Replace("$KEY", key.Safe(), true);
  return text;
}
