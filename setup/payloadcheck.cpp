#include "setup/payloadcheck.h"

#include <cstring>
#include <string>
#include <vector>

#include "archive/ziparchive.h"
#include "archive/zipresult.h"
#include "archive/zipsupport.h"
#include "archive/zipverify.h"
#include "frame/oxlan.h"
#include "os/osys.h"
#include "os/osysfile.h"
#include "resources/strings.h"
#include "setup/exitcodes.h"
#include "toolkit/msgbox.h"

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
    case PAYLOAD_UNSUPPORTED: return "not supported";
  }
  return "?";
}

// `decode`: every entry's data is decoded and checked too, not only its headers.
PAYLOADSTATE Check(const char* path, bool entriesRequired, bool decode, std::string* why) {
  if (!FILENAME(path).Exists()) return PAYLOAD_MISSING;
  ZIPARCHIVE archive;
  int error = archive.Open(path);
  *why = archive.Error();
  if (error == ZIP_NOTFOUND) return PAYLOAD_MISSING;
  if (error == ZIP_UNSUPPORTED) return PAYLOAD_UNSUPPORTED;
  if (error != ZIP_OK) return StartsLikeZip(path) ? PAYLOAD_DAMAGED : PAYLOAD_NOTARCHIVE;
  if (archive.Count() == 0) {
    *why = "no entries";
    return entriesRequired ? PAYLOAD_NOTARCHIVE : PAYLOAD_OK;
  }
  // Methods and features first: a BZip2 archive is not damaged, it needs packing anew.
  for (size_t i = 0; i < archive.Count(); i++) {
    const ZIPENTRY& e = archive.Entry(i);
    std::string need;
    if (!e.volumeLabel && ZipEntrySupport(e, &need) != ZIP_OK) {
      *why = e.name + ": " + need;
      return PAYLOAD_UNSUPPORTED;
    }
  }
  for (size_t i = 0; i < archive.Count(); i++) {
    uint64_t offset = 0;
    if (archive.LocateData(i, &offset) != ZIP_OK) {
      *why = archive.Entry(i).name + ": " + archive.Error();
      return PAYLOAD_DAMAGED;
    }
  }
  if (decode) {
    std::vector<ZIPFAULT> faults = ZipVerify(archive);
    if (!faults.empty()) {
      *why = archive.Entry(faults[0].index).name + ": " + faults[0].reason;
      if (faults.size() > 1) *why += " (and " + std::to_string(faults.size() - 1) + " more entries)";
      return PAYLOAD_DAMAGED;
    }
  }
  why->clear();
  return PAYLOAD_OK;
}

PAYLOADSTATE Report(const char* what, const char* path, bool entriesRequired, bool decode,
                    STRING* detail) {
  std::string why;
  PAYLOADSTATE state = Check(path, entriesRequired, decode, &why);
  Logit("SETUP::%s %s: %s%s%s\n", what, path, StateName(state), why.empty() ? "" : ", ", why.c_str());
  if (detail) *detail = STRING(why.c_str());
  return state;
}

}  // namespace

PAYLOADSTATE CheckPayload(const char* path, bool entriesRequired, STRING* detail) {
  return Report("CheckPayload", path, entriesRequired, false, detail);
}

PAYLOADSTATE VerifyPayload(const char* path, bool entriesRequired, STRING* detail) {
  return Report("VerifyPayload", path, entriesRequired, true, detail);
}

int VerifyFolder(const FOLDERSEAL& seal) {
  STRING folder = OSYS::GetCurrentDir();
  Logit("SETUP::VerifyFolder %s\n", folder.Safe());
  STRING problem;
  // The manifest's hashes cover every byte of the payload: no decode is needed beside them.
  bool sealed = seal.State() == SEAL_INTACT || seal.State() == SEAL_SIGNED;
  for (const PAYLOADARCHIVE& archive : kPayloadArchives) {
    if (sealed) break;
    if (!archive.required && !FILENAME(archive.name).Exists()) continue;
    STRING detail;
    PAYLOADSTATE state = VerifyPayload(archive.name, archive.required, &detail);
    if (state == PAYLOAD_OK) continue;
    problem.Format("%s %s%s%s", archive.name, StateName(state), detail.HasText() ? ": " : "", detail.Safe());
    break;
  }
  bool sound = problem.IsNull();
  STRING text = OSYS::GetStringFromResource(sound ? IDS_VERIFY_GOOD : IDS_VERIFY_BAD);
  text.Replace("$FOLDER", folder.Safe());
  if (!sound) text.Replace("$PROBLEM", problem.Safe());
  const char* how = !sound ? problem.Safe()
                    : sealed ? (seal.State() == SEAL_SIGNED ? "every file matches setup.sig, signature verified"
                                                            : "every file matches setup.sig")
                             : "every entry decoded";
  Logit("SETUP::VerifyFolder %s: %s\n", sound ? "sound" : "damaged", how);
  STRING caption = OSYS::GetStringFromResource(IDS_SETUP_CAPTION);
  if (sound)
    WINOXLAN::InfoMsgBox(nullptr, caption.Safe(), text.Safe());
  else
    WINOXLAN::ErrorMsgBox(nullptr, caption.Safe(), text.Safe());
  return sound ? SETUPEXIT_DONE : SETUPEXIT_DAMAGED;
}
