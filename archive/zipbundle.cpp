#include "archive/zipbundle.h"

#include <cstdint>

#include "archive/peimage.h"
#include "archive/ziparchive.h"
#include "archive/zipresult.h"
#include "archive/zipsource.h"

const char ZIPBUNDLE::kMarker[] = "OxLan Setup bundle 1";

ZIPBUNDLE::KIND ZIPBUNDLE::Examine(ZIPSOURCE& source, ZIPARCHIVE& archive, std::string* why) {
  PEIMAGE program;
  if (!program.Read(source)) {
    *why = "not a Windows program";
    return NOPROGRAM;
  }
  uint64_t end = program.AppendedEnd(source.Size());
  if (end <= program.imageEnd) {
    *why = "nothing behind the program";
    return PLAIN;
  }
  // The packer starts the archive right behind the image with an entry's local header; other
  // data there (an installer of another kind, debugging data) makes no bundle.
  uint8_t head[4] = {};
  if (source.ReadAt(program.imageEnd, head, 4) != 4 || !(head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4)) {
    *why = "data behind the program that is no archive";
    return PLAIN;
  }
  int rc = archive.Open(&source);
  if (rc != ZIP_OK) {
    *why = "its archive cannot be read: " + archive.Error();
    return DAMAGED;
  }
  if (archive.Comment() != kMarker) {
    *why = "its archive carries no bundle marker";
    return DAMAGED;
  }
  if (archive.Count() == 0) {
    *why = "its archive is empty";
    return DAMAGED;
  }
  if (archive.CentralStart() < program.imageEnd) {
    *why = "its archive's directory lies inside the program";
    return DAMAGED;
  }
  for (size_t i = 0; i < archive.Count(); i++) {
    if (archive.Entry(i).localOffset < program.imageEnd) {
      *why = "an entry of its archive lies inside the program";
      return DAMAGED;
    }
  }
  return BUNDLE;
}
