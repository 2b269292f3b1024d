// PRINTER on the virtual printer that print_setup installs (600 dpi A4, PostScript into
// "printout.ps" in this folder): the print dialog is answered by the pilot and the output is
// read back through Ghostscript's ps2pdf and pdftotext.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/oxlan.h"
#include "print/printer.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpaths.h"
#include "tests/tools/pilot/pilot_client.h"

namespace {

typedef std::vector<std::string> LINES;

const char kOutput[] = "printout.ps";

std::string Utf8From1252(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  int n = MultiByteToWideChar(1252, 0, text.data(), (int)text.size(), &wide[0], (int)wide.size());
  std::string out(n * 3, '\0');
  int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, &out[0], (int)out.size(), nullptr, nullptr);
  out.resize(m);
  return out;
}

// The printed pages as text lines (UTF-8), from "printout.ps"; empty with `error` set on failure.
std::vector<LINES> PrintedPages(std::string* error) {
  std::vector<LINES> pages;
  const char* done = "printout.done";
  remove(done);
  remove("printout.txt");
  std::string ps = UnixPath(kOutput), pdf = UnixPath("printout.pdf"), txt = UnixPath("printout.txt"),
              marker = UnixPath(done);
  if (ps.empty()) {
    *error = "no Linux path for " + std::string(kOutput);
    return pages;
  }
  // Wine starts Linux programs without a handle to wait on: the shell leaves a marker at the end.
  std::string command = "/bin/sh -c \"ps2pdf '" + ps + "' '" + pdf + "' && pdftotext -layout '" + pdf +
                        "' '" + txt + "'; echo $? > '" + marker + "'\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    *error = "cannot start /bin/sh";
    return pages;
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  for (int waited = 0; ReadFile(done).empty(); waited += 100) {
    if (waited > 60000) {
      *error = "ps2pdf and pdftotext did not finish";
      return pages;
    }
    Sleep(100);
  }
  if (ReadFile(done) != "0\n") {
    *error = "ps2pdf or pdftotext failed: " + ReadFile(done);
    return pages;
  }
  std::string text = ReadFile("printout.txt");
  LINES page;
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\f') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      page.push_back(line);
      line.clear();
    } else {
      line += c;
    }
    if (c == '\f') {
      while (!page.empty() && page.back().empty()) page.pop_back();
      while (!page.empty() && page.front().empty()) page.erase(page.begin());
      pages.push_back(page);
      page.clear();
    }
  }
  return pages;
}

// The virtual printer's printable area and character cell for the licence font.
struct METRICS {
  TEXTRECT area;
  int cx, cy, horzRes, vertRes, dpiX, dpiY;
};

METRICS Measure() {
  METRICS m = {};
  PRINTER printer;
  if (!printer.PrinterDialog(nullptr, nullptr, nullptr, -1, nullptr, true, false, nullptr)) return m;
  HDC dc = printer.DeviceContext();
  printer.SetFont("Courier New", 12, false, false, false, 1252);
  printer.SetMargins(25, 25, 15, 20);
  m.area = printer.Layout().Margins;
  SIZE x = {0, 0};
  GetTextExtentPoint32A(dc, "X", 1, &x);
  m.cx = (int)x.cx;
  m.cy = (int)x.cy;
  m.horzRes = GetDeviceCaps(dc, HORZRES);
  m.vertRes = GetDeviceCaps(dc, VERTRES);
  m.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  m.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  return m;
}

class Printer : public testing::Test {
 protected:
  void SetUp() override {
    char name[256] = "";
    DWORD size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &size)) << "no default printer: print_setup has not run";
    ASSERT_STREQ(name, "Oxlan Test Printer");
    remove(kOutput);
    failures = gAssertFailures;
  }
  int NewAssertions() const { return gAssertFailures - failures; }
  int failures = 0;
};

TEST(PrinterCharSets, FromCodePages) {
  struct Case {
    int codePage;
    BYTE charSet;
  } cases[] = {
      {0, ANSI_CHARSET},       {850, ANSI_CHARSET},          {1000, ANSI_CHARSET},
      {1252, ANSI_CHARSET},    {437, OEM_CHARSET},           {737, OEM_CHARSET},
      {852, OEM_CHARSET},      {866, OEM_CHARSET},           {1250, EASTEUROPE_CHARSET},
      {1251, RUSSIAN_CHARSET}, {1253, GREEK_CHARSET},        {-1, DEFAULT_CHARSET},
      {1254, ANSI_CHARSET},    {65001, ANSI_CHARSET},
  };
  for (const Case& c : cases) EXPECT_EQ(PRINTER::CharSetOf(c.codePage), c.charSet) << c.codePage;
}

TEST_F(Printer, MarginsAt600Dpi) {
  METRICS m = Measure();
  ASSERT_EQ(m.dpiX, 600);
  ASSERT_EQ(m.dpiY, 600);
  EXPECT_EQ(m.area.left, 590);
  EXPECT_EQ(m.area.top, 590);
  EXPECT_EQ(m.horzRes - m.area.right, 354);
  EXPECT_EQ(m.vertRes - m.area.bottom, 472);
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Printer, FontFromPointsAndFlags) {
  struct Case {
    int points;
    bool bold, italic, fixed;
    int codePage;
    LONG height, weight;
    BYTE pitch, charSet;
  } cases[] = {
      {12, false, false, false, 1252, 100, 400, 0, ANSI_CHARSET},
      {10, true, true, true, 1251, 83, 700, 49, RUSSIAN_CHARSET},
      {9, false, true, false, 437, 75, 400, 0, OEM_CHARSET},
  };
  PRINTER printer;
  ASSERT_TRUE(printer.PrinterDialog(nullptr, nullptr, nullptr, -1, nullptr, true, false, nullptr));
  for (const Case& c : cases) {
    printer.SetFont("Courier New", c.points, c.bold, c.italic, c.fixed, c.codePage);
    LOGFONTA lf = {};
    ASSERT_TRUE(GetObjectA(GetCurrentObject(printer.DeviceContext(), OBJ_FONT), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, c.height) << c.points;
    EXPECT_EQ(lf.lfWeight, c.weight) << c.points;
    EXPECT_EQ(lf.lfItalic != 0, c.italic) << c.points;
    EXPECT_EQ(lf.lfPitchAndFamily, c.pitch) << c.points;
    EXPECT_EQ(lf.lfCharSet, c.charSet) << c.points;
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
  }
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Printer, CancelledDialogPrintsNothing) {
  {
    PILOTSESSION pilot("wait Print\nclick 2");
    PRINTER printer;
    EXPECT_FALSE(printer.PrinterDialog(nullptr, nullptr, nullptr, -1, nullptr, false, false, nullptr));
    EXPECT_EQ(printer.DeviceContext(), nullptr);
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << report;
  }
  {
    PILOTSESSION pilot("wait Print\nclick 2");
    EXPECT_FALSE(PrintLicense(nullptr, STRING("Not to be printed\r\n")));
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << report;
  }
  EXPECT_FALSE(Exists(kOutput));
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Printer, DialogReturnsRangeCopiesAndSelection) {
  // Print dialog controls: 1056 all, 1057 selection, 1058 pages, 1152/1153 from/to, 1154 copies.
  struct Case {
    const char* what;
    const char* script;
    int current;
    int from, to, copies;
    bool selection;
  } cases[] = {
      {"pages", "wait Print\ncheck 1058\nsettext 1152 2\nsettext 1153 4\nclick 1", 3, 2, 4, 1, false},
      {"selection", "wait Print\ncheck 1057\nclick 1", 3, 3, 3, 1, true},
      {"all", "wait Print\nclick 1", 3, 1, 5, 1, false},
  };
  for (const Case& c : cases) {
    PILOTSESSION pilot(c.script);
    PRINTER printer;
    int from = 1, to = 5, copies = 1;
    bool selection = !c.selection;
    EXPECT_TRUE(printer.PrinterDialog(nullptr, &from, &to, c.current, &copies, false, false, &selection))
        << c.what;
    EXPECT_NE(printer.DeviceContext(), nullptr) << c.what;
    std::string report;
    EXPECT_EQ(pilot.Finish(&report), 0) << c.what << "\n" << report;
    EXPECT_EQ(from, c.from) << c.what;
    EXPECT_EQ(to, c.to) << c.what;
    EXPECT_EQ(copies, c.copies) << c.what;
    EXPECT_EQ(selection, c.selection) << c.what;
  }
  EXPECT_EQ(NewAssertions(), 0);
}

TEST_F(Printer, NoSelectionOfferedWithoutCurrentPage) {
  PILOTSESSION pilot("wait Print\ndump\nclick 2");
  PRINTER printer;
  EXPECT_FALSE(printer.PrinterDialog(nullptr, nullptr, nullptr, -1, nullptr, false, false, nullptr));
  std::string report;
  EXPECT_EQ(pilot.Finish(&report), 0) << report;
  size_t at = report.find("[1057]");
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_NE(report.substr(at, report.find('\n', at) - at).find("disabled"), std::string::npos) << report;
}

// The licence: more than two pages of numbered lines, one of them longer than a printed line,
// with characters of code page 1252 above 127, as the licence page hands it over.
TEST_F(Printer, LicenceOfThreePages) {
  METRICS m = Measure();
  ASSERT_GT(m.cx, 0);
  ASSERT_GT(m.cy, 0);
  const int perLine = (m.area.right - m.area.left) / m.cx;
  const int perPage = (m.area.bottom - m.area.top + m.cy - 1) / m.cy;
  ASSERT_GT(perLine, 40);
  ASSERT_GT(perPage, 20);

  LINES source;
  for (int i = 1; i <= 2 * perPage + 20; i++) {
    char line[128];
    snprintf(line, sizeof line, "%03d The licensee may use the software on one computer.", i);
    source.push_back(line);
  }
  source[4] = "005 Lizenzgeb\xfchr: 100 \x80, f\xe4llig sofort.";
  std::string longLine = "010-";
  while ((int)longLine.size() < perLine + perLine / 2) longLine += "abcdefghij";
  source[9] = longLine;
  std::string text;
  for (const std::string& line : source) text += line + "\r\n";

  // What must come out: the long line broken after perLine characters, perPage lines a page.
  LINES printed;
  for (const std::string& line : source) {
    std::string utf8 = Utf8From1252(line);
    if ((int)line.size() < perLine) {
      printed.push_back(utf8);
    } else {
      printed.push_back(line.substr(0, perLine));
      printed.push_back(line.substr(perLine));
    }
  }
  std::vector<LINES> expected;
  for (size_t i = 0; i < printed.size(); i += perPage)
    expected.emplace_back(printed.begin() + i, printed.begin() + std::min(printed.size(), i + perPage));
  ASSERT_EQ(expected.size(), 3u);

  PILOTSESSION pilot("wait Print\nclick 1");
  EXPECT_TRUE(PrintLicense(nullptr, STRING(text.c_str())));
  std::string report;
  EXPECT_EQ(pilot.Finish(&report), 0) << report;
  ASSERT_TRUE(Exists(kOutput));
  EXPECT_NE(ReadFile(kOutput).find("%%Title: ORDER"), std::string::npos);
  std::string error;
  std::vector<LINES> pages = PrintedPages(&error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(pages.size(), 3u);
  for (size_t p = 0; p < 3; p++) {
    ASSERT_EQ(pages[p].size(), expected[p].size()) << "page " << p + 1;
    for (size_t i = 0; i < pages[p].size(); i++)
      EXPECT_EQ(pages[p][i], expected[p][i]) << "page " << p + 1 << " line " << i + 1;
  }
  EXPECT_EQ(NewAssertions(), 0);

  // The printer of the licence page serves the next print as well.
  remove(kOutput);
  PILOTSESSION again("wait Print\nclick 1");
  EXPECT_TRUE(PrintLicense(nullptr, STRING("Second print\r\n\tindented\fnext page\r\n")));
  EXPECT_EQ(again.Finish(&report), 0) << report;
  pages = PrintedPages(&error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (LINES{"Second print", "        indented"}));
  EXPECT_EQ(pages[1], (LINES{"next page"}));
  EXPECT_EQ(NewAssertions(), 0);
}

}  // namespace
