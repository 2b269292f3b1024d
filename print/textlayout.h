// TEXTLAYOUT: places plain 8-bit text on pages in device units (wrapping at the right edge, tabs,
// control characters, page breaks); the drawing itself goes to a TEXTSINK, the device or a recorder.
#pragma once

// Where laid-out text goes.
class TEXTSINK {
 public:
  virtual ~TEXTSINK() = default;
  // Draws `count` characters starting at (x, y); returns the x at which the next one starts.
  virtual int Draw(int x, int y, const char* text, int count) = 0;
  // Ends the current page and starts the next one; false when the device refused.
  virtual bool NextPage() = 0;
};

struct TEXTRECT {
  int left, top, right, bottom;
};
struct TEXTPOINT {
  int x, y;
};
struct TEXTSIZE {
  int cx, cy;
};

class TEXTLAYOUT {
 public:
  // Left and top margin, right and bottom edge of the printable area.
  TEXTRECT Margins{0, 0, 0, 0};
  TEXTPOINT Position{0, 0};
  // The extent of "X": every character is taken to be this wide.
  TEXTSIZE CharSize{0, 0};
  // A line feed keeps x when set.
  bool LfOnly = false;
  int TabWidth = 8;

  // Margins in millimetres to device units for a page of `horzRes` x `vertRes` at the given dpi.
  void SetMargins(int left, int top, int right, int bottom, int dpiX, int dpiY, int horzRes,
                  int vertRes);
  // Back to the top left corner of the printable area.
  void Home();
  // Lays out `length` bytes of `text`, drawing through `sink`.
  void Write(const char* text, int length, TEXTSINK& sink);

 private:
  void LineFeed(bool toLeft);
  void PageIfFull(TEXTSINK& sink);
  void Page(TEXTSINK& sink);
};
