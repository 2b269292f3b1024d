#include <gtest/gtest.h>

#include <windows.h>

#include <share.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/binary.h"
#include "frame/oxlan.h"
#include "tests/support/assertwatch.h"
#include "tests/support/testfiles.h"
#include "tests/support/teststrings.h"

namespace {

BINARY Bytes(const std::string& b) { return BINARY(b.data(), (int)b.size()); }

TEST(BinaryHex, RoundTrip) {
  struct Case {
    std::string bytes, hex;
  } cases[] = {
      {std::string("\x00\xab", 2), "00ab"},
      {"", ""},
      {"\x01\x7f\x80\xff", "017f80ff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(Bytes(c.bytes).ToHex()), c.hex);
    EXPECT_EQ(Str(BINARY(STRING(c.hex.c_str())).FromHex()), c.bytes) << c.hex;
  }
  // Upper-case digits decode too; an odd last digit is ignored; bad digits count as 0.
  EXPECT_EQ(Str(BINARY(STRING("0A0B0")).FromHex()), "\x0a\x0b");
  EXPECT_EQ(Str(BINARY(STRING("zz41")).FromHex()), std::string("\x00" "A", 2));
  EXPECT_TRUE(BINARY().ToHex().IsNull());
  EXPECT_TRUE(BINARY().FromHex().IsNull());
  EXPECT_TRUE(BINARY::IsHexText(STRING("09afAF")));
  EXPECT_FALSE(BINARY::IsHexText(STRING("0g")));
  EXPECT_FALSE(BINARY::IsHexText(STRING("0A 0B")));
}

TEST(BinaryBase64, Encode) {
  struct Case {
    std::string bytes;
    bool breaks;
    std::string text;
  } cases[] = {
      {"abc", false, "YWJj"},
      {"ab", false, "YWI="},
      {"a", false, "YQ=="},
      {"", false, ""},
      {"abc", true, "YWJj\r\n"},
      {std::string("\xff\xfe\x00", 3), false, "//4A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(Bytes(c.bytes).ToBase64(c.breaks)), c.text) << c.bytes << " " << c.breaks;
}

TEST(BinaryBase64, LineBreaksAfterSeventySixCharacters) {
  std::string bytes;
  for (int i = 0; i < 58; i++) bytes += (char)('A' + i % 26);
  std::string text = Str(Bytes(bytes).ToBase64(true));
  // 58 bytes: 80 characters, a full line of 76 and a line of 4, each with CR LF.
  ASSERT_EQ(text.size(), 84u);
  EXPECT_EQ(text.substr(76, 2), "\r\n");
  EXPECT_EQ(text.substr(82, 2), "\r\n");
  EXPECT_EQ(text.find('\r'), 76u);
  std::string unbroken = Str(Bytes(bytes).ToBase64(false));
  EXPECT_EQ(unbroken.size(), 80u);
  EXPECT_EQ(unbroken, text.substr(0, 76) + text.substr(78, 4));
  // 57 bytes fill the line exactly: no empty second line.
  EXPECT_EQ(Str(Bytes(bytes.substr(0, 57)).ToBase64(true)).size(), 78u);
}

TEST(BinaryBase64, Decode) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {"YWJj", "abc"},
      {"YW\r\nJj", "abc"},
      {"YWI=", "ab"},
      {"YQ==", "a"},
      {"YW", ""},
      {"YWJjZA", "abc"},
      {" Y W J j ", "abc"},
      {"YWI=YWJj", "ab"},
      {"Y===", ""},
      {"=YWJj", ""},
      {"*YW#Jj!", "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Str(BINARY(STRING(c.text.c_str())).FromBase64()), c.bytes) << c.text;
  // Every byte value survives a round trip with line breaks.
  std::string all;
  for (int i = 0; i < 256; i++) all += (char)i;
  EXPECT_EQ(Str(BINARY(Bytes(all).ToBase64(true)).FromBase64()), all);
  EXPECT_TRUE(BINARY().FromBase64().IsNull());
}

TEST(BinaryEscapes, Unescape) {
  struct Case {
    std::string text;
    bool keep;
    std::string result;
    int asserts;
  } cases[] = {
      {"a\\x41", false, "aA", 0},
      {"\\0\\\\\\n\\r\\t\\z", false, std::string("\0\\\n\r\t\x1a", 6), 0},
      {"\\q", true, "\\q", 0},
      {"\\q", false, "q", 1},
      {"\\x4g", false, std::string("\x04") + "g", 1},
      {"\\xZZ", false, std::string("\0ZZ", 3), 2},
      {"end\\", false, "end\\", 0},
      {"plain", false, "plain", 0},
  };
  for (const Case& c : cases) {
    ASSERTWATCH counter;
    EXPECT_EQ(Str(Bytes(c.text).Unescape(c.keep)), c.result) << c.text;
    EXPECT_EQ(counter.Count(), c.asserts) << c.text;
  }
  ASSERTWATCH counter;
  Bytes("\\q").Unescape(false);
  EXPECT_STREQ(gLastAssertion, "FALSE");
  EXPECT_EQ(Str(BINARY(STRING("")).Unescape(false)), "");
  EXPECT_TRUE(BINARY().Unescape(false).IsNull());
}

TEST(BinaryFile, LoadModes) {
  WriteFile("bin_crlf.txt", "one\r\ntwo\r\n");
  BINARY text, raw;
  ASSERT_TRUE(text.Load(STRING("bin_crlf.txt"), "r"));
  EXPECT_EQ(Str(text), "one\ntwo\n");
  ASSERT_TRUE(raw.Load(STRING("bin_crlf.txt"), "rb"));
  EXPECT_EQ(Str(raw), "one\r\ntwo\r\n");

  // Zero bytes and sizes around the 32 KiB read block are kept exactly.
  for (int size : {0, 1, 32767, 32768, 32769, 65536, 200000}) {
    std::string bytes(size, '\0');
    for (int i = 0; i < size; i++) bytes[i] = (char)(i * 7 + i / 251);
    WriteFile("bin_block.dat", bytes);
    BINARY b;
    ASSERT_TRUE(b.Load(STRING("bin_block.dat"), "rb")) << size;
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(b.StrLen, size);
    EXPECT_TRUE(Str(b) == bytes) << size;
    EXPECT_EQ(b.Buffer[b.StrLen], 0) << "terminator kept";
  }
}

TEST(BinaryFile, LoadReservesTheFileOnce) {
  std::string bytes(150000, 'x');
  WriteFile("bin_reserve.dat", bytes);
  BINARY b;
  ASSERT_TRUE(b.Load(STRING("bin_reserve.dat"), "rb"));
  // One buffer of whole 64 KiB units that holds the file and its terminator.
  EXPECT_EQ(b.BufLen, 3 * 65536);
}

TEST(BinaryFile, LoadFailureKeepsContent) {
  BINARY b(STRING("previous"));
  EXPECT_FALSE(b.Load(STRING("no_such_dir\\no_such_file.bin"), "rb"));
  EXPECT_EQ(Str(b), "previous");
  EXPECT_FALSE(b.Load(STRING(), "rb"));
  EXPECT_EQ(Str(b), "previous");
}

TEST(BinaryFile, SaveModes) {
  BINARY b(STRING("one\ntwo\n"));
  ASSERT_TRUE(b.Save(STRING("bin_save_text.txt"), "w"));
  EXPECT_EQ(ReadFile("bin_save_text.txt"), "one\r\ntwo\r\n");
  ASSERT_TRUE(b.Save(STRING("bin_save_raw.txt"), "wb"));
  EXPECT_EQ(ReadFile("bin_save_raw.txt"), "one\ntwo\n");

  std::string bytes("\x00\x01\xff\r\n", 5);
  ASSERT_TRUE(Bytes(bytes).Save(STRING("bin_save.dat"), "wb"));
  EXPECT_EQ(ReadFile("bin_save.dat"), bytes);
  BINARY back;
  ASSERT_TRUE(back.Load(STRING("bin_save.dat"), "rb"));
  EXPECT_EQ(Str(back), bytes);

  // A null string creates an empty file, replacing what was there.
  ASSERT_TRUE(BINARY().Save(STRING("bin_save.dat"), "wb"));
  EXPECT_EQ(ReadFile("bin_save.dat"), "");
  EXPECT_FALSE(b.Save(STRING("no_such_dir\\x.txt"), "wb"));
}

TEST(BinaryFile, SaveFailsWhileTheFileIsOpenForWriting) {
  // The exclusive share mode of writing: a second writer is refused, not mixed in.
  FILE* holder = _fsopen("bin_locked.txt", "wb", _SH_DENYRW);
  ASSERT_NE(holder, nullptr);
  EXPECT_FALSE(BINARY(STRING("x")).Save(STRING("bin_locked.txt"), "wb"));
  fclose(holder);
  EXPECT_TRUE(BINARY(STRING("x")).Save(STRING("bin_locked.txt"), "wb"));
}

}  // namespace
