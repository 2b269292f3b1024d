// TEXTLAYOUT's arithmetic as tables: what is drawn where, recorded instead of drawn.
#include <gtest/gtest.h>

#include <string>

#include "print/textlayout.h"

namespace {

// Records "x,y:text" for every run and "#n" for every new page, joined by "|".
class RECORDER : public TEXTSINK {
 public:
  explicit RECORDER(const TEXTLAYOUT& layout) : Layout(layout) {}
  int Draw(int x, int y, const char* text, int count) override {
    Add(std::to_string(x) + "," + std::to_string(y) + ":" + std::string(text, count));
    return x + count * Layout.CharSize.cx;
  }
  bool NextPage() override {
    Add("#" + std::to_string(++Page));
    return !Refuse;
  }
  std::string Out;
  bool Refuse = false;

 private:
  void Add(const std::string& part) { Out += (Out.empty() ? "" : "|") + part; }
  const TEXTLAYOUT& Layout;
  int Page = 1;
};

// 30 columns of 10 units from x 100 to 400; lines of 20 from y 50, five to a page (bottom 150).
TEXTLAYOUT Page30x5() {
  TEXTLAYOUT layout;
  layout.Margins = {100, 50, 400, 150};
  layout.CharSize = {10, 20};
  layout.Home();
  return layout;
}

std::string Lay(TEXTLAYOUT layout, const std::string& text, bool refuse = false) {
  RECORDER sink(layout);
  sink.Refuse = refuse;
  layout.Write(text.data(), (int)text.size(), sink);
  return sink.Out;
}

const std::string k30 = "abcdefghijklmnopqrstuvwxyz0123";  // exactly one line

TEST(TextLayout, Table) {
  struct Case {
    const char* what;
    std::string text;
    bool lfOnly;
    std::string expect;
  } cases[] = {
      {"one run", "abc", false, "100,50:abc"},
      {"empty", "", false, ""},
      {"29 columns stay on the line", k30.substr(0, 29), false, "100,50:" + k30.substr(0, 29)},
      {"a full line breaks after its last character", k30 + "X", false, "100,50:" + k30 + "|100,70:X"},
      {"long runs break at the last character that fits", k30 + k30 + "12345", false,
       "100,50:" + k30 + "|100,70:" + k30 + "|100,90:12345"},
      {"a run that starts mid-line breaks where it reaches the edge", "abc\t" + k30.substr(0, 23), false,
       "100,50:abc|180,50:" + k30.substr(0, 22) + "|100,70:" + k30.substr(22, 1)},
      {"tab to the next stop", "a\tb", false, "100,50:a|180,50:b"},
      {"tab at a stop moves a whole stop", "\tb", false, "180,50:b"},
      {"tab from column 8", "abcdefgh\tb", false, "100,50:abcdefgh|260,50:b"},
      {"tab from column 9", "abcdefghi\tb", false, "100,50:abcdefghi|260,50:b"},
      {"tabs up to the last stop", "\t\t\tb", false, "340,50:b"},
      {"a tab past the right edge wraps the next text", "\t\t\t\tb", false, "100,70:b"},
      {"backspace", "abc\bX", false, "100,50:abc|120,50:X"},
      {"backspace stops one column from the margin", "a\bX", false, "100,50:a|110,50:X"},
      {"backspace at the margin", "\bX", false, "100,50:X"},
      {"line feed returns to the margin", "ab\ncd", false, "100,50:ab|100,70:cd"},
      {"line feed only", "ab\ncd", true, "100,50:ab|120,70:cd"},
      {"carriage return", "abc\rX", false, "100,50:abc|100,50:X"},
      {"CR LF with line feed only", "ab\r\ncd", true, "100,50:ab|100,70:cd"},
      {"form feed", "a\fb", false, "100,50:a|#2|100,50:b"},
      {"other control characters are skipped", std::string("a\x01\x1b\0b", 5), false, "100,50:a|110,50:b"},
      {"8-bit characters are text", "\xe9t\xe9 \x80", false, "100,50:\xe9t\xe9 \x80"},
      {"the sixth line goes to page 2", "1\n2\n3\n4\n5\n6", false,
       "100,50:1|100,70:2|100,90:3|100,110:4|100,130:5|#2|100,50:6"},
      {"a wrapped line crosses the page end", "\n\n\n\n" + k30 + "12", false,
       "100,130:" + k30 + "|#2|100,50:12"},
      {"a last line feed opens the next page", "1\n2\n3\n4\n5\n", false,
       "100,50:1|100,70:2|100,90:3|100,110:4|100,130:5|#2"},
      {"line feed only keeps x across pages", "1\n2\n3\n4\nab\ncd", true,
       "100,50:1|110,70:2|120,90:3|130,110:4|140,130:ab|#2|100,50:cd"},
  };
  for (const Case& c : cases) {
    TEXTLAYOUT layout = Page30x5();
    layout.LfOnly = c.lfOnly;
    EXPECT_EQ(Lay(layout, c.text), c.expect) << c.what;
  }
}

TEST(TextLayout, DegenerateMetricsStillEnd) {
  struct Case {
    const char* what;
    TEXTSIZE size;
    std::string text;
    bool refuse;
    std::string expect;
  } cases[] = {
      {"a character wider than the line gets a line of its own", {400, 20}, "abc", false,
       "100,50:a|100,70:b|100,90:c"},
      {"no width measured", {0, 20}, "ab\tc", false, "100,50:ab|108,50:c"},
      {"a refused page still lets the text end", {10, 20}, "1\n2\n3\n4\n5\n6\n7", true,
       "100,50:1|100,70:2|100,90:3|100,110:4|100,130:5|#2|100,150:6|#3|100,170:7"},
  };
  for (const Case& c : cases) {
    TEXTLAYOUT layout = Page30x5();
    layout.CharSize = c.size;
    EXPECT_EQ(Lay(layout, c.text, c.refuse), c.expect) << c.what;
  }
}

TEST(TextLayout, MarginsFromMillimetres) {
  struct Case {
    int mm[4], dpiX, dpiY, horz, vert;
    TEXTRECT expect;
  } cases[] = {
      // 25 mm at 600 dpi are 590.55 units, 15 mm 354.33, 20 mm 472.44: truncated.
      {{25, 25, 15, 20}, 600, 600, 4958, 7016, {590, 590, 4958 - 354, 7016 - 472}},
      {{25, 25, 15, 20}, 300, 300, 2329, 3208, {295, 295, 2329 - 177, 3208 - 236}},
      {{25, 25, 15, 20}, 600, 300, 4958, 3508, {590, 295, 4958 - 354, 3508 - 236}},
      {{0, 0, 0, 0}, 600, 600, 4958, 7016, {0, 0, 4958, 7016}},
  };
  for (const Case& c : cases) {
    TEXTLAYOUT layout;
    layout.SetMargins(c.mm[0], c.mm[1], c.mm[2], c.mm[3], c.dpiX, c.dpiY, c.horz, c.vert);
    EXPECT_EQ(layout.Margins.left, c.expect.left) << c.dpiX;
    EXPECT_EQ(layout.Margins.top, c.expect.top) << c.dpiY;
    EXPECT_EQ(layout.Margins.right, c.expect.right) << c.dpiX;
    EXPECT_EQ(layout.Margins.bottom, c.expect.bottom) << c.dpiY;
  }
}

}  // namespace
