// ZIPBUNDLE: the layout of a self-extracting setup: the program, then its distribution folder as
// a ZIP archive that begins right behind the program's image and whose comment is the marker.
// Plain code over bytes, shared by the packer and the program that unpacks itself.
#pragma once

#include <string>

class ZIPARCHIVE;
class ZIPSOURCE;

namespace ZIPBUNDLE {

// The archive comment by which the packer marks a bundle.
extern const char kMarker[];

enum KIND {
  PLAIN,    // a program with nothing behind its image (a signature aside): no bundle
  BUNDLE,   // a bundle whose archive was opened into `archive`
  DAMAGED,  // data behind the image that begins like an archive but is no sound bundle
  NOPROGRAM,  // not a Windows program at all
};

// What the program in `source` is; for a bundle its archive is opened in `archive` (which reads
// from `source`, so both must live on), otherwise `why` says what is wrong or what is there.
KIND Examine(ZIPSOURCE& source, ZIPARCHIVE& archive, std::string* why);

}  // namespace ZIPBUNDLE
