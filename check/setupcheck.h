// SETUPCHECK: checks a distribution folder the way setup.exe reads it (its table-file reader,
// escapes, language folding and archive reader) and lists what would go wrong, line by line.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "setup/configkeys.h"

enum CHECKLEVEL { CHECK_WARNING = 1, CHECK_ERROR = 2 };

struct CHECKFINDING {
  CHECKLEVEL level;
  std::string file;  // as named in the folder, e.g. "setup.cfg"
  int line;          // from 1; 0 when the finding is about the whole file
  std::string message;
};

class SETUPCHECK {
 public:
  explicit SETUPCHECK(const std::string& folder);
  void Run();
  const std::vector<CHECKFINDING>& Findings() const { return findings_; }
  // 0 clean, 1 warnings only, 2 errors.
  int ExitCode() const;
  // One line per finding ("setup.cfg:12: error: ..."), then a summary line.
  std::string Report() const;
  // Reads a table file of the folder as setup.exe does, adding what its loader would refuse to
  // the findings; false when the file is not there. The folder is listed by Run.
  struct PAIR;
  bool ReadTable(const std::string& file, std::vector<PAIR>* pairs);

  // A pair as read from a table file: the name as written and the decoded value.
  struct PAIR {
    int line;
    std::string name;
    std::string value;
  };
  // A key after folding: its value and the line it (or its base) came from.
  struct FOLDED {
    std::string name;
    std::string value;
    int line;
  };
  typedef std::map<std::string, FOLDED> FOLDEDTABLE;  // by lower-case name

 private:
  void Add(CHECKLEVEL level, const std::string& file, int line, const std::string& message);
  // The folder's own spelling of `name` (case-insensitive), or "" when it is not there.
  std::string InFolder(const std::string& name) const;
  // Whether a file relative to the install folder comes from a payload archive or CopyToDest.
  bool InPayload(const std::string& name) const;
  bool ReadFile(const std::string& name, std::string* bytes) const;
  void CheckKeys(const std::string& file, CONFIGFILE kind, const std::vector<PAIR>& pairs);
  void CheckValues(const std::string& file, CONFIGFILE kind, const FOLDEDTABLE& table);
  void CheckLists(const FOLDEDTABLE& table);
  void CheckPayloads();
  void CheckLibraries(const std::vector<PAIR>& pairs);
  void CheckAdvertise(const FOLDEDTABLE& table);
  // The maker's header icon and finish pictures: in the folder and of the right kind.
  void CheckPictures(const FOLDEDTABLE& table);
  // Reports a file the install folder needs that nothing puts there.
  void NeedPayloadFile(const FOLDED& key, const std::string& file, const std::string& what);

  std::string folder_;
  std::vector<std::string> listing_;   // the folder's file names
  std::vector<std::string> payload_;   // lower-case entry names with "/" separators
  bool payloadUnread_ = false;         // an archive of the folder could not be listed
  std::vector<std::string> copied_;    // the CopyToDest files found in the folder, in that form
  std::vector<CHECKFINDING> findings_;
  std::set<std::string> reported_;
};

// Folds a table as LocalizeConfig does for `suffix`: language keys, then continuation pieces.
SETUPCHECK::FOLDEDTABLE FoldConfigPairs(const std::vector<SETUPCHECK::PAIR>& pairs,
                                        const char* suffix);
