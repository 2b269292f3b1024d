// The files that ship carry the product's version resource: one version for all of them, the
// product name, and each file's own name and description.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "oxlanversion.h"

namespace {

// The build's ship folder, seen from this test's working folder (build/tests/dist).
const char kShip[] = "..\\..\\ship\\";

std::string Value(const std::vector<char>& block, const char* name) {
  char* text = nullptr;
  UINT length = 0;
  std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
    return "<none>";
  return std::string(text);
}

TEST(Shipped, EveryFileCarriesTheProductVersion) {
  struct Case {
    const char* file;
    DWORD type;
  } cases[] = {{"setup.exe", VFT_APP},          {"setupenglish.dll", VFT_DLL},
               {"setupgerman.dll", VFT_DLL},    {"tools\\unzipper.exe", VFT_APP},
               {"tools\\setupcheck.exe", VFT_APP}, {"tools\\setupbundle.exe", VFT_APP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = std::string(kShip) + c.file;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (DWORD)MAKELONG(OXLAN_VERSION_MINOR, OXLAN_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, (DWORD)MAKELONG(0, OXLAN_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, c.type);
    EXPECT_EQ(Value(block, "ProductName"), "OxLan Setup");
    EXPECT_EQ(Value(block, "ProductVersion"), OXLAN_VERSION_TEXT);
    EXPECT_EQ(Value(block, "FileVersion"), OXLAN_VERSION_TEXT);
    std::string name = c.file;
    name = name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1);
    EXPECT_EQ(Value(block, "OriginalFilename"), name);
    EXPECT_EQ(Value(block, "FileDescription").compare(0, 12, "OxLan Setup "), 0);
  }
}

}  // namespace
