// The packer setupbundle on folders made by the test: what it refuses (naming what is wrong), and
// that what it writes reads back as a bundle holding the folder, program part and files intact.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "archive/peimage.h"
#include "archive/ziparchive.h"
#include "archive/zipbundle.h"
#include "archive/zipextract.h"
#include "archive/zipsource.h"
#include "archive/ziptarget_memory.h"
#include "bundle/setupbundle.h"
#include "tests/archive/minipe.h"
#include "tests/support/testfiles.h"

namespace {

// File name ("/" for a subfolder) -> content; a missing name is a missing file.
typedef std::map<std::string, std::string> FOLDER;

FOLDER BaseFolder() {
  return {{"setup.exe", MiniProgram(true)},
          {"setup.cfg", "AppName=Demo\nAppVersion=1.0\n"},
          {"setup.fil", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
          {"setupenglish.dll", "MZ library"},
          {"art/finish.bmp", std::string(5000, 'B')}};
}

// A fresh folder of the test's working directory holding `files`.
std::string MakeFolder(const std::string& name, const FOLDER& files) {
  std::string path = "bundle_" + name;
  MakeDir(path);
  MakeDir(path + "/art");
  for (const char* old : {"setup.exe", "setup.cfg", "setup.fil", "setupenglish.dll", "art/finish.bmp", "out.exe"})
    remove((path + "/" + old).c_str());
  for (const auto& f : files) WriteFile(path + "/" + f.first, f.second);
  return path;
}

// The files of a bundle by name, unpacked in memory; empty when it is no bundle.
FOLDER Unpacked(const std::string& bundle, std::string* program) {
  ZIPMEMORYSOURCE source(bundle.data(), bundle.size());
  ZIPARCHIVE archive;
  std::string why;
  FOLDER files;
  if (ZIPBUNDLE::Examine(source, archive, &why) != ZIPBUNDLE::BUNDLE) {
    ADD_FAILURE() << why;
    return files;
  }
  PEIMAGE image;
  EXPECT_TRUE(image.Read(source));
  *program = bundle.substr(0, (size_t)image.imageEnd);
  ZIPMEMORYTARGET target;
  ZIPEXTRACTOR extractor(archive, target);
  EXPECT_EQ(extractor.SetDestination("out"), 0);
  EXPECT_EQ(extractor.ExtractMatching("*"), 0) << target.AllMessages();
  for (const auto& f : target.files) files[f.first.substr(4)] = f.second.data;
  return files;
}

TEST(SetupBundle, PacksTheWholeFolderBehindItsProgram) {
  FOLDER folder = BaseFolder();
  std::string path = MakeFolder("whole", folder);
  // A bundle of an earlier run inside the folder is not packed into the new one.
  WriteFile(path + "/out.exe", "old bundle");
  SETUPBUNDLE bundle(path, path + "/out.exe");
  ASSERT_TRUE(bundle.Run()) << bundle.Report();
  std::string program;
  EXPECT_EQ(Unpacked(ReadFile(path + "/out.exe"), &program), folder);
  EXPECT_EQ(program, folder["setup.exe"]);
  EXPECT_NE(bundle.Report().find("out.exe is the output: not packed"), std::string::npos) << bundle.Report();
}

// The bundle is signed as a whole: a signature of the folder's program is left out of the
// program part (it would cover the program only), and stays on the packed setup.exe.
TEST(SetupBundle, SignedProgramIsPackedWithoutItsSignatureInFront) {
  FOLDER folder = BaseFolder();
  folder["setup.exe"] = Signed(MiniProgram(), std::string(600, 'c'));
  std::string path = MakeFolder("signed", folder);
  SETUPBUNDLE bundle(path, "bundle_signed.exe");
  ASSERT_TRUE(bundle.Run()) << bundle.Report();
  std::string written = ReadFile("bundle_signed.exe"), program;
  EXPECT_EQ(Unpacked(written, &program), folder);
  ZIPMEMORYSOURCE source(written.data(), written.size());
  PEIMAGE image;
  ASSERT_TRUE(image.Read(source));
  EXPECT_EQ(image.certOffset, 0u);
  EXPECT_EQ(program.size(), MiniProgram().size());
}

TEST(SetupBundle, RefusesWhatIsNoDistributionFolderAndNamesWhy) {
  struct Case {
    const char* name;
    const char* file;         // replaced (or removed when `content` is null)
    const char* content;
    std::string expected;     // part of the report
  } cases[] = {
      {"nocfg", "setup.cfg", nullptr, "holds no setup.cfg"},
      {"noexe", "setup.exe", nullptr, "holds no setup.exe"},
      {"notprogram", "setup.exe", "MZ but nothing more", "setup.exe is not a Windows program"},
  };
  for (const Case& c : cases) {
    FOLDER folder = BaseFolder();
    if (c.content)
      folder[c.file] = c.content;
    else
      folder.erase(c.file);
    std::string path = MakeFolder(c.name, folder);
    std::string output = path + ".exe";
    remove(output.c_str());
    SETUPBUNDLE bundle(path, output);
    EXPECT_FALSE(bundle.Run()) << c.name;
    EXPECT_NE(bundle.Report().find(c.expected), std::string::npos) << bundle.Report();
    EXPECT_EQ(ReadFile(output, "<none>"), "<none>") << c.name << ": nothing may be written";
  }
  // A bundle's own program as the folder's setup.exe would unpack into another bundle.
  FOLDER folder = BaseFolder();
  std::string inner = MakeFolder("inner", folder);
  SETUPBUNDLE first(inner, "bundle_inner.exe");
  ASSERT_TRUE(first.Run()) << first.Report();
  folder["setup.exe"] = ReadFile("bundle_inner.exe");
  SETUPBUNDLE second(MakeFolder("outer", folder), "bundle_outer.exe");
  EXPECT_FALSE(second.Run());
  EXPECT_NE(second.Report().find("behind its program (a bundle already?)"), std::string::npos) << second.Report();
  SETUPBUNDLE missing("bundle_no_such_folder", "bundle_none.exe");
  EXPECT_FALSE(missing.Run());
  EXPECT_NE(missing.Report().find("cannot be read"), std::string::npos) << missing.Report();
}

}  // namespace
