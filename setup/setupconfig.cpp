#include "setup/setupconfig.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

namespace {

// The configuration table while it is folded: its own strings, grouped by the name folded to
// lower case (the table's order), pairs of equal names in table order. Getting, removing and
// looking up a name cost a map lookup here instead of a locked scan and a shift of the arrays.
// The strings are handed back as they are, so references into kept values stay valid.
class FOLDTABLE {
 public:
  explicit FOLDTABLE(HASH& table) {
    std::vector<STRING*> names, values;
    table.Release(&names, &values);
    for (size_t i = 0; i < names.size(); i++)
      groups[Folded(names[i]->Safe())].pairs.push_back(PAIR{names[i], values[i]});
  }
  ~FOLDTABLE() {
    for (auto& group : groups)
      for (size_t i = group.second.first; i < group.second.pairs.size(); i++) {
        delete group.second.pairs[i].name;
        delete group.second.pairs[i].value;
      }
  }
  FOLDTABLE(const FOLDTABLE&) = delete;
  FOLDTABLE& operator=(const FOLDTABLE&) = delete;

  // The names for which `wanted` holds, in table order, as a snapshot.
  template <typename PREDICATE>
  std::vector<STRING> Names(PREDICATE wanted) const {
    std::vector<STRING> names;
    for (const auto& group : groups)
      for (size_t i = group.second.first; i < group.second.pairs.size(); i++)
        if (wanted(*group.second.pairs[i].name)) names.push_back(*group.second.pairs[i].name);
    return names;
  }
  // The first pair's value; a missing name is added with a null value.
  STRING& Get(const char* name) {
    GROUP& group = groups[Folded(name)];
    if (group.Empty()) {
      group.pairs.clear();
      group.first = 0;
      group.pairs.push_back(PAIR{new STRING(name), new STRING()});
    }
    return *group.pairs[group.first].value;
  }
  bool Contains(const char* name) const {
    auto it = groups.find(Folded(name));
    return it != groups.end() && !it->second.Empty();
  }
  void Remove(const char* name) {
    auto it = groups.find(Folded(name));
    if (it == groups.end() || it->second.Empty()) return;
    PAIR& pair = it->second.pairs[it->second.first++];
    delete pair.name;
    delete pair.value;
  }
  // Whether some name begins with `prefix` (case-insensitive).
  bool HasPrefix(const char* prefix) const {
    std::string folded = Folded(prefix);
    for (auto it = groups.lower_bound(folded); it != groups.end(); ++it) {
      if (it->first.compare(0, folded.size(), folded) != 0) return false;
      if (!it->second.Empty()) return true;
    }
    return false;
  }
  // Hands the pairs back to the table; this copy is empty afterwards.
  void MoveInto(HASH& table) {
    std::vector<STRING*> names, values;
    for (auto& group : groups)
      for (size_t i = group.second.first; i < group.second.pairs.size(); i++) {
        names.push_back(group.second.pairs[i].name);
        values.push_back(group.second.pairs[i].value);
      }
    groups.clear();
    table.Adopt(names, values);
  }

 private:
  // Names compare as text up to their first null byte, ASCII letters folded.
  static std::string Folded(const char* name) {
    std::string folded(name ? name : "");
    for (char& c : folded)
      if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return folded;
  }
  struct PAIR {
    STRING* name;
    STRING* value;
  };
  // Pairs of one folded name; those before `first` have been removed (and freed).
  struct GROUP {
    std::vector<PAIR> pairs;
    size_t first = 0;
    bool Empty() const { return first >= pairs.size(); }
  };
  std::map<std::string, GROUP> groups;
};

}  // namespace

// The table's own Get, Remove and Contains would cost a lock each and shift the arrays on
// every removal, which made a large setup.cfg fold in quadratic time; the same steps run on
// the table's strings taken out of it, which go back in one piece.
void LocalizeConfig(HASH& table, const char* suffix) {
  int n = suffix ? (int)strlen(suffix) : 0;
  auto length = [](const STRING& key) { return (size_t)(key.StrLen > 0 ? key.StrLen : 0); };
  FOLDTABLE fold(table);
  auto dotted = [&](const STRING& name) {
    return FoldLanguageKey(name.Safe(), length(name), suffix) != CONFIGFOLD_KEEP;
  };
  for (const STRING& key : fold.Names(dotted)) {
    if (FoldLanguageKey(key.Safe(), length(key), suffix) == CONFIGFOLD_BASE) {
      STRING value = fold.Get(key.Buffer);
      STRING base = key.Left(key.StrLen - n);
      fold.Remove(key.Buffer);
      fold.Get(base.Buffer) = value;
    } else {
      fold.Remove(key.Buffer);
    }
  }
  // Only a key with continuation names can change; this step adds no names, so the keys that
  // have none at its start are passed over.
  auto continued = [&](const STRING& name) {
    if (!TakesConfigPieces(name.Safe(), length(name))) return false;
    STRING prefix = name;
    prefix.Append("_");
    return fold.HasPrefix(prefix.Buffer);
  };
  for (const STRING& key : fold.Names(continued)) {
    for (int piece = 0; piece < kConfigPieces; piece++) {
      std::string name = ConfigPieceName(key.Safe(), piece);
      if (!fold.Contains(name.c_str())) continue;
      STRING value = fold.Get(name.c_str());
      fold.Remove(name.c_str());
      fold.Get(key.Buffer).Append(value);
    }
  }
  fold.MoveInto(table);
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
