#include "check/setupcheck.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/ziparchive.h"
#include "archive/zipresult.h"
#include "archive/zipverify.h"
#include "core/tablefile.h"
#include "setup/configfold.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return text;
}

// Names in payload form: lower case, "/" separators, no leading "./" or "/".
std::string PayloadName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  return Lower(name);
}

// A value as shown in a message: quoted, non-printing bytes escaped, cut after 60 bytes.
std::string Shown(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < 60; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 32 || c == 127) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += (char)c;
    }
  }
  if (text.size() > 60) out += "...";
  return out + "\"";
}

// Element `index` of `text` split at `separator`; a missing one reads as empty, as Token does.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

std::string Element(const std::vector<std::string>& parts, size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

std::string Trimmed(const std::string& text, const char* blanks) {
  size_t a = text.find_first_not_of(blanks);
  if (a == std::string::npos) return std::string();
  size_t b = text.find_last_not_of(blanks);
  return text.substr(a, b - a + 1);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

bool IsDecimal(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// What atoi makes of a text, without its overflow: leading blanks, a sign, digits.
long long LeadingNumber(const std::string& text) {
  long long value = strtoll(text.c_str(), nullptr, 10);
  return value > 2147483647LL ? 2147483647LL : value < -2147483647LL - 1 ? -2147483647LL - 1 : value;
}

// Paths setup.exe does not take relative to its folders: drives, UNC names, placeholders.
bool IsAbsoluteOrPlaceholder(const std::string& path) {
  return path.find(':') != std::string::npos || StartsWith(path, "\\\\") ||
         StartsWith(path, "%") || StartsWith(path, "<");
}

size_t Distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The known key nearest to `name`, or "" when none is near enough to be a typing slip.
std::string NearestKey(CONFIGFILE file, const std::string& name) {
  std::string best;
  size_t bestDistance = 0;
  std::string lower = Lower(name);
  for (int i = 0; i < kConfigKeyCount; i++) {
    if (kConfigKeys[i].file != file) continue;
    size_t d = Distance(lower, Lower(kConfigKeys[i].name));
    if (best.empty() || d < bestDistance) {
      best = kConfigKeys[i].name;
      bestDistance = d;
    }
  }
  size_t allowed = std::max<size_t>(2, name.size() / 3);
  return bestDistance <= allowed ? best : std::string();
}

// Collects the pairs of a table file and what the loader refuses, with the line numbers.
class PAIRREADER : public TABLEVISITOR, TABLEFAULTSINK {
 public:
  PAIRREADER(std::vector<SETUPCHECK::PAIR>* pairs,
             std::vector<std::pair<int, TABLEFAULT>>* faults)
      : pairs_(pairs), faults_(faults) {}
  void Pair(int line, const char* name, size_t nameLength, const char* value,
            size_t valueLength) override {
    line_ = line;
    pairs_->push_back({line, std::string(name, nameLength), Decode(value, valueLength)});
  }
  void Handle(int, const char*, size_t) override {}
  void Key(int line, const char* value, size_t length) override {
    line_ = line;
    Decode(value, length);
  }
  void Fault(int line, TABLEFAULT fault, const char*, size_t) override {
    faults_->push_back({line, fault});
  }

 private:
  std::string Decode(const char* value, size_t length) {
    std::string out(length, '\0');
    out.resize(TableDecodeValue(value, length, &out[0], this));
    return out;
  }
  void Fault(TABLEFAULT fault) override { faults_->push_back({line_, fault}); }

  std::vector<SETUPCHECK::PAIR>* pairs_;
  std::vector<std::pair<int, TABLEFAULT>>* faults_;
  int line_ = 0;
};

const char* ZipResultText(int result) {
  switch (result) {
    case ZIP_BADDATA: return "damaged data (CRC, size or header)";
    case ZIP_BADARCHIVE: return "not a readable ZIP archive";
    case ZIP_REFUSED: return "unsafe name: it would leave the install directory";
    case ZIP_CREATEFAILED: return "its name cannot be created";
    case ZIP_UNSUPPORTED: return "not supported by setup.exe";
    case ZIP_ENCRYPTED: return "encrypted";
    default: return "cannot be extracted";
  }
}

// What the maker does about an archive or entry the reader does not support.
const char kRepack[] =
    "setup.exe cannot extract it: pack the archive again with Deflate or Store only, without "
    "encryption, below 4 GB and 65535 entries";

}  // namespace

SETUPCHECK::FOLDEDTABLE FoldConfigPairs(const std::vector<SETUPCHECK::PAIR>& pairs,
                                        const char* suffix) {
  SETUPCHECK::FOLDEDTABLE table;
  // Plain keys: the first of equal names counts.
  for (const SETUPCHECK::PAIR& p : pairs) {
    if (FoldLanguageKey(p.name.data(), p.name.size(), suffix) != CONFIGFOLD_KEEP) continue;
    std::string key = Lower(p.name);
    if (!table.count(key)) table[key] = {p.name, p.value, p.line};
  }
  // Language keys overwrite their base key; of equal names the last is folded last.
  size_t n = strlen(suffix);
  for (const SETUPCHECK::PAIR& p : pairs) {
    if (FoldLanguageKey(p.name.data(), p.name.size(), suffix) != CONFIGFOLD_BASE) continue;
    std::string base = p.name.substr(0, p.name.size() - n);
    table[Lower(base)] = {base, p.value, p.line};
  }
  // Continuation pieces join keys without an underscore.
  std::vector<std::string> bases;
  for (const auto& entry : table)
    if (TakesConfigPieces(entry.first.data(), entry.first.size())) bases.push_back(entry.first);
  for (const std::string& base : bases) {
    for (int piece = 0; piece < kConfigPieces; piece++) {
      auto it = table.find(Lower(ConfigPieceName(base.c_str(), piece)));
      if (it == table.end()) continue;
      table[base].value += it->second.value;
      table.erase(it);
    }
  }
  return table;
}

SETUPCHECK::SETUPCHECK(const std::string& folder) : folder_(folder.empty() ? "." : folder) {}

void SETUPCHECK::Add(CHECKLEVEL level, const std::string& file, int line,
                     const std::string& message) {
  // The folded tables of every language meet the same lines; each finding is told once.
  if (!reported_.insert(file + "\n" + std::to_string(line) + "\n" + message).second) return;
  findings_.push_back({level, file, line, message});
}

int SETUPCHECK::ExitCode() const {
  int code = 0;
  for (const CHECKFINDING& f : findings_) code = std::max(code, (int)f.level);
  return code;
}

std::string SETUPCHECK::Report() const {
  std::vector<CHECKFINDING> sorted = findings_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const CHECKFINDING& a, const CHECKFINDING& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  std::string out;
  int errors = 0, warnings = 0;
  for (const CHECKFINDING& f : sorted) {
    out += f.file;
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += f.level == CHECK_ERROR ? ": error: " : ": warning: ";
    out += f.message + "\n";
    (f.level == CHECK_ERROR ? errors : warnings)++;
  }
  out += "setupcheck: " + folder_ + ": " + std::to_string(errors) + " error(s), " +
         std::to_string(warnings) + " warning(s)\n";
  return out;
}

std::string SETUPCHECK::InFolder(const std::string& name) const {
  std::string wanted = Lower(name);
  for (const std::string& entry : listing_)
    if (Lower(entry) == wanted) return entry;
  return std::string();
}

bool SETUPCHECK::InPayload(const std::string& name) const {
  // What an unreadable archive holds is unknown: its error stands alone, without guesses.
  if (payloadUnread_) return true;
  std::string wanted = PayloadName(name);
  return std::find(payload_.begin(), payload_.end(), wanted) != payload_.end() ||
         std::find(copied_.begin(), copied_.end(), wanted) != copied_.end();
}

bool SETUPCHECK::ReadFile(const std::string& name, std::string* bytes) const {
  std::string actual = InFolder(name);
  if (actual.empty()) return false;
  FILE* f = fopen((folder_ + "/" + actual).c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) bytes->append(block, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool SETUPCHECK::ReadTable(const std::string& file, std::vector<PAIR>* pairs) {
  std::string bytes;
  if (!ReadFile(file, &bytes)) return false;
  // setup.exe reads table files in text mode, where a Ctrl+Z byte ends the file.
  size_t end = bytes.find('\x1a');
  if (end != std::string::npos) {
    int line = 1 + (int)std::count(bytes.begin(), bytes.begin() + end, '\n');
    Add(CHECK_WARNING, file, line, "a Ctrl+Z byte (26) ends the file here: setup.exe reads nothing after it");
    bytes.resize(end);
  }
  std::vector<std::pair<int, TABLEFAULT>> faults;
  PAIRREADER reader(pairs, &faults);
  TableRead(bytes.data(), bytes.size(), reader);
  // setup.exe reports such lines of setup.cfg before the first page and asks whether to go on;
  // an advertising file with them loses its page.
  bool config = Lower(file) == "setup.cfg";
  for (const auto& fault : faults)
    Add(CHECK_ERROR, file, fault.first,
        std::string(TableFaultReason(fault.second)) +
            (config ? ": setup.exe reports the line before the first page and asks whether to go on"
                    : ": setup.exe skips the advertising page"));
  return true;
}

void SETUPCHECK::CheckKeys(const std::string& file, CONFIGFILE kind, const std::vector<PAIR>& pairs) {
  std::map<std::string, int> seen;  // lower-case name as written -> first line
  std::vector<FOLDEDTABLE> folded;
  for (int i = 0; i < kConfigSuffixCount; i++) folded.push_back(FoldConfigPairs(pairs, kConfigSuffixes[i]));
  for (const PAIR& p : pairs) {
    std::string lower = Lower(p.name);
    auto first = seen.find(lower);
    if (first != seen.end()) {
      Add(CHECK_WARNING, file, p.line,
          "key " + Shown(p.name) + " is given twice (first on line " +
              std::to_string(first->second) + ")");
      continue;
    }
    seen[lower] = p.line;
    if (p.name.empty()) {
      Add(CHECK_WARNING, file, p.line, "line with an empty key name");
      continue;
    }
    // The base key a language key or continuation piece ends up in.
    std::string base = p.name;
    if (FoldLanguageKey(p.name.data(), p.name.size(), "") != CONFIGFOLD_KEEP) {
      bool known = false;
      for (int i = 0; i < kConfigSuffixCount && !known; i++) {
        if (FoldLanguageKey(p.name.data(), p.name.size(), kConfigSuffixes[i]) == CONFIGFOLD_BASE) {
          base = p.name.substr(0, p.name.size() - strlen(kConfigSuffixes[i]));
          known = true;
        }
      }
      if (!known) {
        Add(CHECK_WARNING, file, p.line,
            "key " + Shown(p.name) + " has a period but no language suffix (.eng, .ger): "
            "setup.exe drops it in every language");
        continue;
      }
    }
    size_t bar = base.rfind('_');
    // Pieces have one underscore and at most two digits (K_0 to K_23).
    if (bar != std::string::npos && base.find('_') == bar && base.size() - bar <= 3 &&
        IsDecimal(base.substr(bar + 1))) {
      std::string owner = base.substr(0, bar);
      int index = atoi(base.substr(bar + 1).c_str());
      bool piece = ConfigPieceName(owner.c_str(), index) == base && index < kConfigPieces;
      bool joined = false;
      for (const FOLDEDTABLE& t : folded) joined = joined || t.count(Lower(owner));
      if (piece && joined) base = owner;
      if (piece && !joined) {
        Add(CHECK_WARNING, file, p.line,
            "continuation " + Shown(p.name) + " has no key " + Shown(owner) + " to join");
        continue;
      }
    }
    if (FindConfigKey(kind, base.data(), base.size())) continue;
    std::string nearest = NearestKey(kind, base);
    Add(CHECK_WARNING, file, p.line,
        "unknown key " + Shown(base) +
            (nearest.empty() ? std::string() : " (did you mean \"" + nearest + "\"?)"));
  }
}

void SETUPCHECK::CheckValues(const std::string& file, CONFIGFILE kind, const FOLDEDTABLE& table) {
  for (const auto& entry : table) {
    const FOLDED& f = entry.second;
    const CONFIGKEY* key = FindConfigKey(kind, f.name.data(), f.name.size());
    if (!key) continue;
    if (f.value.find('\0') != std::string::npos && key->form != CONFIGFORM_TEXT)
      Add(CHECK_WARNING, file, f.line, "value of " + f.name + " holds a NUL byte; setup.exe ends it there");
    if (key->form != CONFIGFORM_FLAG && key->form != CONFIGFORM_NUMBER) continue;
    if (f.value.empty()) continue;
    if (!IsDecimal(f.value)) {
      Add(CHECK_WARNING, file, f.line,
          "value " + Shown(f.value) + " of " + f.name + " is not a decimal number; setup.exe reads " +
              std::to_string(LeadingNumber(f.value)));
      continue;
    }
    long value = strtol(f.value.c_str(), nullptr, 10);
    if (key->high >= key->low && (value < key->low || value > key->high))
      Add(CHECK_WARNING, file, f.line,
          "value " + f.value + " of " + f.name + " is outside " + std::to_string(key->low) + " to " +
              std::to_string(key->high) + " and has no effect");
  }
}

void SETUPCHECK::NeedPayloadFile(const FOLDED& key, const std::string& file, const std::string& what) {
  if (file.empty() || IsAbsoluteOrPlaceholder(file) || InPayload(file)) return;
  Add(CHECK_WARNING, "setup.cfg", key.line,
      what + " " + Shown(file) + " of " + key.name + " is in no payload archive nor in CopyToDest");
}

void SETUPCHECK::CheckLists(const FOLDEDTABLE& table) {
  auto get = [&](const char* name) -> const FOLDED* {
    auto it = table.find(Lower(name));
    return it == table.end() ? nullptr : &it->second;
  };
  // The CopyToDest files land in the install folder too, under the same relative names.
  copied_.clear();
  if (const FOLDED* k = get("CopyToDest"))
    for (const std::string& name : Split(k->value, '|'))
      if (!name.empty() && !IsAbsoluteOrPlaceholder(name) && !InFolder(name).empty())
        copied_.push_back(PayloadName(name));
  if (const FOLDED* k = get("StartmenuOpts")) {
    std::vector<std::string> entries = Split(k->value, '|');
    for (size_t i = 0; i < entries.size(); i++) {
      if (entries[i].empty()) continue;
      std::vector<std::string> e = Split(entries[i], ';');
      std::string where = "entry " + std::to_string(i + 1) + " " + Shown(entries[i]) + " of StartmenuOpts";
      if (e.size() < 2 || Element(e, 0).empty() || Element(e, 1).empty()) {
        Add(CHECK_WARNING, "setup.cfg", k->line, where + " needs a name and a target (name;target;arguments;icon)");
        continue;
      }
      if (e.size() > 4) Add(CHECK_WARNING, "setup.cfg", k->line, where + " has more than four fields; the rest is ignored");
      std::string target = e[1];
      if (StartsWith(target, "http://") || StartsWith(target, "https://")) continue;
      size_t lead = 0;
      while (lead < target.size() && (target[lead] == '*' || target[lead] == '#')) lead++;
      target = target.substr(lead);
      if (!StartsWith(target, "%PATH%\\")) NeedPayloadFile(*k, target, "shortcut target");
      std::string icon = Element(e, 3);
      if (!icon.empty()) {
        std::vector<std::string> parts = Split(icon, ':');
        NeedPayloadFile(*k, parts[0], "shortcut icon");
        if (parts.size() > 1 && !IsDecimal(parts[1]))
          Add(CHECK_WARNING, "setup.cfg", k->line, where + ": icon index " + Shown(parts[1]) + " is not a number");
      }
    }
  }
  if (const FOLDED* k = get("FileTypes")) {
    std::vector<std::string> entries = Split(k->value, '|');
    for (size_t i = 0; i < entries.size(); i++) {
      std::string entry = Trimmed(entries[i], " \t");
      if (entry.empty()) continue;
      std::vector<std::string> e = Split(entry, ';');
      std::vector<std::string> cls = Split(Element(e, 1), '=');
      std::string where = "entry " + std::to_string(i + 1) + " " + Shown(entry) + " of FileTypes";
      const char* missing = Element(e, 0).empty()     ? "extension"
                            : Element(cls, 0).empty() ? "class"
                            : Element(cls, 1).empty() ? "description (class=description)"
                            : Element(e, 2).empty()   ? "open command"
                            : Element(e, 3).empty()   ? "icon"
                                                      : nullptr;
      if (missing) {
        Add(CHECK_WARNING, "setup.cfg", k->line, where + " lacks its " + missing + "; setup.exe skips it");
        continue;
      }
      if (e[0][0] != '.') Add(CHECK_WARNING, "setup.cfg", k->line, where + ": the extension should begin with \".\"");
      if (e[2] != "{null}") NeedPayloadFile(*k, Split(e[2], ' ')[0], "program");
      NeedPayloadFile(*k, Split(e[3], ',')[0], "icon");
    }
  }
  if (const FOLDED* k = get("AddToFirewall"))
    for (const std::string& program : Split(k->value, '|')) NeedPayloadFile(*k, program, "program");
  if (const FOLDED* k = get("UninstallIcon")) NeedPayloadFile(*k, k->value, "icon");
  if (const FOLDED* k = get("AskOverwrite"))
    for (const std::string& entry : Split(k->value, '|')) {
      std::string name = Split(entry, ';')[0];
      if (!name.empty() && !InPayload(name))
        Add(CHECK_WARNING, "setup.cfg", k->line, "AskOverwrite names " + Shown(name) + ", which no payload archive holds");
    }
  if (const FOLDED* k = get("DeleteAfterExtract"))
    for (const std::string& name : Split(k->value, '|'))
      if (!name.empty() && !IsAbsoluteOrPlaceholder(name) && !InPayload(name))
        Add(CHECK_WARNING, "setup.cfg", k->line, "DeleteAfterExtract names " + Shown(name) + ", which no payload archive holds");
  if (const FOLDED* k = get("CopyToDest"))
    for (const std::string& name : Split(k->value, '|'))
      if (!name.empty() && !IsAbsoluteOrPlaceholder(name) && InFolder(name).empty())
        Add(CHECK_WARNING, "setup.cfg", k->line, "CopyToDest file " + Shown(name) + " is not in the folder");
  if (const FOLDED* k = get("CheckDll"))
    for (const std::string& name : Split(k->value, '|'))
      if (!name.empty() && Lower(name) != "dao360")
        Add(CHECK_WARNING, "setup.cfg", k->line, "CheckDll element " + Shown(name) + " has no effect (only \"dao360\" is known)");
  if (const FOLDED* k = get("WelcomeWarning")) {
    // "ShowOnly=<YYYY-MM-DD" or ">YYYY-MM-DD": the date is compared as text, so its form matters.
    if (StartsWith(k->value, "ShowOnly=")) {
      std::string condition = k->value.substr(9, k->value.find('\n') == std::string::npos
                                                      ? std::string::npos
                                                      : k->value.find('\n') - 9);
      condition = Trimmed(condition, "\r");
      bool dated = condition.size() == 11 && (condition[0] == '<' || condition[0] == '>');
      for (size_t i = 1; dated && i < 11; i++)
        dated = (i == 5 || i == 8) ? condition[i] == '-' : condition[i] >= '0' && condition[i] <= '9';
      if (!dated)
        Add(CHECK_WARNING, "setup.cfg", k->line,
            "WelcomeWarning condition " + Shown(condition) + " is not \"<YYYY-MM-DD\" or \">YYYY-MM-DD\"");
    }
  }
  if (const FOLDED* k = get("UninstallEmail"))
    if (k->value.find(';') == std::string::npos)
      Add(CHECK_WARNING, "setup.cfg", k->line, "UninstallEmail without \";\" is not recorded, so no feedback mail is sent");
  const FOLDED* iniKey = get("IniKey");
  if (!iniKey || iniKey->value.empty())
    Add(CHECK_ERROR, "setup.cfg", iniKey ? iniKey->line : 0, "required key IniKey is missing or empty");
  const FOLDED* installPath = get("InstallPath");
  if (!installPath || installPath->value.empty())
    Add(CHECK_ERROR, "setup.cfg", installPath ? installPath->line : 0,
        "required key InstallPath is missing or empty (a first installation stops)");
  if (!get("AppName") || get("AppName")->value.empty())
    Add(CHECK_WARNING, "setup.cfg", 0, "AppName is missing: captions and messages show no product name");
  if (!get("AppVersion") || get("AppVersion")->value.empty())
    Add(CHECK_WARNING, "setup.cfg", 0, "AppVersion is missing");
  // The record's DisplayName is StartmenuName, else AppName; the software list hides an entry
  // without one, and package managers skip it.
  const FOLDED* startmenuName = get("StartmenuName");
  if ((!startmenuName || startmenuName->value.empty()) && (!get("AppName") || get("AppName")->value.empty()))
    Add(CHECK_ERROR, "setup.cfg", startmenuName ? startmenuName->line : 0,
        "StartmenuName and AppName are both missing or empty: the uninstall record gets no "
        "DisplayName, and the product is hidden from the list of installed software");
}

void SETUPCHECK::CheckPayloads() {
  static const struct {
    const char* name;
    bool required;
  } kArchives[] = {{"setup.fil", true}, {"custom.fil", false}};
  for (const auto& a : kArchives) {
    std::string actual = InFolder(a.name);
    if (actual.empty()) {
      if (a.required) Add(CHECK_ERROR, a.name, 0, "the payload archive is missing");
      continue;
    }
    ZIPARCHIVE archive;
    int result = archive.Open((folder_ + "/" + actual).c_str());
    if (result != 0) payloadUnread_ = true;
    if (result == ZIP_UNSUPPORTED) {
      Add(CHECK_ERROR, actual, 0, archive.Error() + ": " + kRepack);
      continue;
    }
    if (result != 0) {
      Add(CHECK_ERROR, actual, 0, std::string(ZipResultText(result)) +
                                      (archive.Error().empty() ? "" : ": " + archive.Error()));
      continue;
    }
    if (a.required && archive.Count() == 0) {
      Add(CHECK_ERROR, actual, 0, "the payload archive has no entries: setup.exe does not start");
      continue;
    }
    // Every entry is decoded as setup.exe would extract it, into memory that keeps nothing.
    // An entry that fails is still in the archive: the keys that name it get no warning of
    // their own.
    bool remedyGiven = false;
    for (const ZIPFAULT& fault : ZipVerify(archive)) {
      bool unsupported = fault.result == ZIP_UNSUPPORTED || fault.result == ZIP_ENCRYPTED;
      std::string remedy = unsupported && !remedyGiven ? std::string("; ") + kRepack : "";
      remedyGiven = remedyGiven || unsupported;
      Add(CHECK_ERROR, actual, 0, "entry " + Shown(archive.Entry(fault.index).name) + ": " + fault.reason + remedy);
    }
    for (size_t i = 0; i < archive.Count(); i++)
      if (!archive.Entry(i).IsDirectory()) payload_.push_back(PayloadName(archive.Entry(i).name));
  }
}

void SETUPCHECK::CheckLibraries(const std::vector<PAIR>& pairs) {
  if (InFolder("setup.exe").empty()) Add(CHECK_ERROR, "setup.exe", 0, "the setup program is not in the folder");
  if (InFolder("setupenglish.dll").empty())
    Add(CHECK_ERROR, "setupenglish.dll", 0,
        "the English language library is missing: setup.exe falls back to it and ends with exit code 99 without it");
  bool german = false;
  for (const PAIR& p : pairs)
    german = german || FoldLanguageKey(p.name.data(), p.name.size(), ".ger") == CONFIGFOLD_BASE;
  if (german && InFolder("setupgerman.dll").empty())
    Add(CHECK_WARNING, "setupgerman.dll", 0,
        "setup.cfg has German keys but the German language library is missing: German systems get English");
  if (InFolder("LICENSE.TXT").empty())
    Add(CHECK_WARNING, "LICENSE.TXT", 0, "no licence file: the licence page shows the built-in text");
  if (InFolder("LIZENZ.TXT").empty())
    Add(CHECK_WARNING, "LIZENZ.TXT", 0,
        "no German licence file: users in Germany, Austria and Switzerland see the built-in text");
}

void SETUPCHECK::CheckAdvertise(const FOLDEDTABLE& table) {
  auto it = table.find("advertise");
  if (it == table.end() || it->second.value.empty()) return;
  const std::string& name = it->second.value;
  std::vector<PAIR> pairs;
  if (IsAbsoluteOrPlaceholder(name) || !ReadTable(name, &pairs)) {
    Add(CHECK_WARNING, "setup.cfg", it->second.line,
        "advertising file " + Shown(name) + " is not in the folder: the page is skipped");
    return;
  }
  std::string file = InFolder(name);
  CheckKeys(file, CONFIGFILE_ADVERT, pairs);
  for (int i = 0; i < kConfigSuffixCount; i++)
    CheckValues(file, CONFIGFILE_ADVERT, FoldConfigPairs(pairs, kConfigSuffixes[i]));
}

void SETUPCHECK::CheckPictures(const FOLDEDTABLE& table) {
  struct PICTURE {
    const char* key;
    const char* what;
    std::string magic;  // the first bytes of such a file
    const char* kind;
  };
  const PICTURE pictures[] = {
      {"HeaderIcon", "header icon", std::string("\0\0\1\0", 4), "an icon file (.ico)"},
      {"FinishPicture", "finish picture", "BM", "a bitmap file (.bmp)"},
      {"FinishPicture2x", "finish picture", "BM", "a bitmap file (.bmp)"},
  };
  for (const PICTURE& p : pictures) {
    auto it = table.find(Lower(p.key));
    if (it == table.end() || it->second.value.empty()) continue;
    const FOLDED& k = it->second;
    std::string bytes;
    if (IsAbsoluteOrPlaceholder(k.value) || !ReadFile(k.value, &bytes)) {
      Add(CHECK_WARNING, "setup.cfg", k.line,
          std::string(p.what) + " " + Shown(k.value) + " of " + p.key +
              " is not in the folder: the wizard shows its built-in picture");
      continue;
    }
    if (bytes.compare(0, p.magic.size(), p.magic) != 0)
      Add(CHECK_WARNING, "setup.cfg", k.line,
          std::string(p.what) + " " + Shown(k.value) + " of " + p.key + " is not " + p.kind +
              ": the wizard shows its built-in picture");
  }
}

void SETUPCHECK::Run() {
  findings_.clear();
  reported_.clear();
  listing_.clear();
  payload_.clear();
  payloadUnread_ = false;
  DIR* dir = opendir(folder_.c_str());
  if (!dir) {
    Add(CHECK_ERROR, folder_, 0, "the folder cannot be read");
    return;
  }
  while (dirent* d = readdir(dir)) listing_.push_back(d->d_name);
  closedir(dir);

  std::vector<PAIR> pairs;
  if (!ReadTable("setup.cfg", &pairs)) {
    Add(CHECK_ERROR, "setup.cfg", 0, "setup.cfg is missing: setup.exe stops before the first page");
    return;
  }
  CheckPayloads();
  CheckLibraries(pairs);
  CheckKeys("setup.cfg", CONFIGFILE_SETUP, pairs);
  for (int i = 0; i < kConfigSuffixCount; i++) {
    FOLDEDTABLE table = FoldConfigPairs(pairs, kConfigSuffixes[i]);
    CheckValues("setup.cfg", CONFIGFILE_SETUP, table);
    CheckLists(table);
    CheckAdvertise(table);
    CheckPictures(table);
  }
}
