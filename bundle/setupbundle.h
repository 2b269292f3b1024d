// SETUPBUNDLE: packs a distribution folder into one self-extracting setup.exe: the folder's
// program, then every file of the folder as a ZIP archive marked as a bundle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file of the folder to pack: its name in the archive ("/" separators), content and time.
struct BUNDLEFILE {
  std::string name;
  std::vector<uint8_t> data;
  uint16_t dosDate = 0, dosTime = 0;
};

// The bundle of `program` (the folder's setup.exe) and `files` into `bundle`; false with the
// reason in `error`. A signature of the program is left out (the bundle is signed as a whole);
// a program that already carries data behind its image is refused. `notes` tells what was done.
bool BuildBundle(const std::vector<uint8_t>& program, const std::vector<BUNDLEFILE>& files,
                 std::vector<uint8_t>* bundle, std::string* error, std::vector<std::string>* notes);

class SETUPBUNDLE {
 public:
  SETUPBUNDLE(const std::string& folder, const std::string& output) : folder_(folder), output_(output) {}
  // Reads the folder, packs it, writes the output and reads it back as the program will;
  // false when anything is wrong, named in Report().
  bool Run();
  // What was packed and checked, or what is wrong, line by line.
  const std::string& Report() const { return report_; }

 private:
  bool Fail(const std::string& why);
  void Note(const std::string& line) { report_ += line + "\n"; }
  // The folder's files, recursively, with names relative to the folder; false when unreadable.
  bool List(const std::string& relative, std::vector<BUNDLEFILE>* files);
  // Reads the written bundle as the program will: bundle layout, then a full decode.
  bool CheckWritten(const std::vector<uint8_t>& bundle, size_t fileCount);

  std::string folder_, output_;
  std::string report_;
};
