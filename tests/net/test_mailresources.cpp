// The mail dialog's resources in both language libraries: template 2090 with the controls the
// dialog binds, and string 2995 with the window title before its "|".
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "tests/support/testpaths.h"

namespace {

const std::string kBin = WinPath(OXLAN_BIN_DIR);

struct ITEM {
  int windowClass;  // predefined class ordinal: 0x80 button, 0x81 edit, 0x82 static
  DWORD style;
};

// Skips a name-or-ordinal field of a dialog template; returns the ordinal, or -1 for text.
int SkipNameOrOrdinal(const WORD*& p) {
  if (*p == 0xFFFF) {
    int ordinal = p[1];
    p += 2;
    return ordinal;
  }
  while (*p++) {
  }
  return -1;
}

// The controls of an extended dialog template by id; empty when it is not one.
std::map<int, ITEM> Controls(const void* resource) {
  std::map<int, ITEM> items;
  const BYTE* base = static_cast<const BYTE*>(resource);
  const WORD* w = reinterpret_cast<const WORD*>(base);
  if (w[0] != 1 || w[1] != 0xFFFF) return items;
  DWORD style = *reinterpret_cast<const DWORD*>(base + 12);
  int count = w[8];
  const WORD* p = w + 13;  // after the header's coordinates
  SkipNameOrOrdinal(p);    // menu
  SkipNameOrOrdinal(p);    // class
  SkipNameOrOrdinal(p);    // title
  if (style & (DS_SETFONT | DS_SHELLFONT)) {
    p += 3;  // point size, weight, italic and character set
    SkipNameOrOrdinal(p);
  }
  for (int i = 0; i < count; i++) {
    p = reinterpret_cast<const WORD*>((reinterpret_cast<UINT_PTR>(p) + 3) & ~(UINT_PTR)3);
    const DWORD* d = reinterpret_cast<const DWORD*>(p);
    ITEM item;
    item.style = d[2];
    int id = (int)d[5];
    p = reinterpret_cast<const WORD*>(d + 6);
    item.windowClass = SkipNameOrOrdinal(p);
    SkipNameOrOrdinal(p);
    WORD extra = *p++;
    p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);
    items[id] = item;
  }
  return items;
}

TEST(MailResources, TemplateAndTitleInBothLanguages) {
  for (const char* lib : {"setupenglish.dll", "setupgerman.dll"}) {
    SCOPED_TRACE(lib);
    HMODULE module = LoadLibraryExA((kBin + "\\" + lib).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module != nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(2090), MAKEINTRESOURCEA(5));  // RT_DIALOG
    ASSERT_TRUE(found != nullptr);
    std::map<int, ITEM> items = Controls(LockResource(LoadResource(module, found)));
    struct Expect {
      int id;
      int windowClass;
    } expected[] = {{1001, 0x81}, {1002, 0x81}, {1003, 0x81}, {1004, 0x81},
                    {1005, 0x82}, {1009, 0x80}, {IDCANCEL, 0x80}};
    for (const Expect& e : expected) {
      ASSERT_EQ(items.count(e.id), 1u) << e.id;
      EXPECT_EQ(items[e.id].windowClass, e.windowClass) << e.id;
    }
    EXPECT_TRUE(items[1004].style & ES_MULTILINE) << "the body takes several lines";

    char text[256] = "";
    ASSERT_GT(LoadStringA(module, 2995, text, sizeof text), 0);
    std::string title(text);
    EXPECT_GT(title.find('|'), 0u) << title;
    EXPECT_NE(title.find('|'), std::string::npos) << title;
    FreeLibrary(module);
  }
}

}  // namespace
