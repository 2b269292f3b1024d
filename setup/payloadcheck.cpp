#include "setup/payloadcheck.h"

#include <cstring>

#include "archive/ziparchive.h"
#include "archive/zipresult.h"
#include "frame/oxlan.h"
#include "os/osysfile.h"

const PAYLOADARCHIVE kPayloadArchives[2] = {{"setup.fil", true, true}, {"custom.fil", false, false}};

namespace {

// A file that begins like a ZIP archive but has no readable end was cut short.
bool StartsLikeZip(const char* path) {
  FILE* f = FILENAME::fsopen(STRING(path), "rb");
  if (!f) return false;
  unsigned char head[4] = {0, 0, 0, 0};
  size_t n = fread(head, 1, sizeof head, f);
  fclose(f);
  return n == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

const char* StateName(PAYLOADSTATE state) {
  switch (state) {
    case PAYLOAD_OK: return "ok";
    case PAYLOAD_MISSING: return "missing";
    case PAYLOAD_NOTARCHIVE: return "not a setup archive";
    case PAYLOAD_DAMAGED: return "damaged";
  }
  return "?";
}

PAYLOADSTATE Check(const char* path, bool entriesRequired, std::string* why) {
  if (!FILENAME(path).Exists()) return PAYLOAD_MISSING;
  ZIPARCHIVE archive;
  int error = archive.Open(path);
  *why = archive.Error();
  if (error == ZIP_NOTFOUND) return PAYLOAD_MISSING;
  if (error != ZIP_OK) return StartsLikeZip(path) ? PAYLOAD_DAMAGED : PAYLOAD_NOTARCHIVE;
  if (archive.Count() == 0) {
    *why = "no entries";
    return entriesRequired ? PAYLOAD_NOTARCHIVE : PAYLOAD_OK;
  }
  for (size_t i = 0; i < archive.Count(); i++) {
    uint64_t offset = 0;
    if (archive.LocateData(i, &offset) != ZIP_OK) {
      *why = archive.Entry(i).name + ": " + archive.Error();
      return PAYLOAD_DAMAGED;
    }
  }
  return PAYLOAD_OK;
}

}  // namespace

PAYLOADSTATE CheckPayload(const char* path, bool entriesRequired) {
  std::string why;
  PAYLOADSTATE state = Check(path, entriesRequired, &why);
  Logit("SETUP::CheckPayload %s: %s%s%s\n", path, StateName(state), why.empty() ? "" : ", ",
        why.c_str());
  return state;
}
