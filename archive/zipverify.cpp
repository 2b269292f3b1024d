#include "archive/zipverify.h"

#include "archive/ziparchive.h"
#include "archive/zipextract.h"
#include "archive/zipresult.h"
#include "archive/ziptarget_memory.h"

std::vector<ZIPFAULT> ZipVerify(ZIPARCHIVE& archive) {
  std::vector<ZIPFAULT> faults;
  ZIPMEMORYTARGET target;
  target.keepLimit = 0;
  ZIPEXTRACTOR extractor(archive, target);
  extractor.SetDestination(".");
  for (size_t i = 0; i < archive.Count(); i++) {
    size_t before = target.messages.size();
    int result = extractor.ExtractEntry(i);
    if (result == ZIP_OK) continue;
    // The reader's message is "error: name: reason".
    std::string reason = "cannot be extracted";
    if (target.messages.size() > before) {
      const std::string& m = target.messages.back();
      size_t at = m.rfind(": ");
      reason = at == std::string::npos ? m : m.substr(at + 2);
    }
    faults.push_back({i, result, reason});
  }
  return faults;
}
