#include "print/textlayout.h"

void TEXTLAYOUT::SetMargins(int left, int top, int right, int bottom, int dpiX, int dpiY,
                            int horzRes, int vertRes) {
  // 25.4 mm to the inch, in integers: mm * dpi * 10 / 254.
  Margins.left = left * dpiX * 10 / 254;
  Margins.top = top * dpiY * 10 / 254;
  Margins.right = horzRes - right * dpiX * 10 / 254;
  Margins.bottom = vertRes - bottom * dpiY * 10 / 254;
}

void TEXTLAYOUT::Home() {
  Position.x = Margins.left;
  Position.y = Margins.top;
}

void TEXTLAYOUT::Page(TEXTSINK& sink) {
  if (sink.NextPage()) Home();
}

void TEXTLAYOUT::PageIfFull(TEXTSINK& sink) {
  if (Position.y >= Margins.bottom) Page(sink);
}

void TEXTLAYOUT::LineFeed(bool toLeft) {
  Position.y += CharSize.cy;
  if (toLeft) Position.x = Margins.left;
}

void TEXTLAYOUT::Write(const char* text, int length, TEXTSINK& sink) {
  if (!text) return;
  // A device that measured nothing still advances, and no division by zero follows.
  const int cx = CharSize.cx > 0 ? CharSize.cx : 1;
  const int tab = TabWidth > 0 ? TabWidth : 8;
  int i = 0;
  while (i < length) {
    const char* run = text + i;
    int n = 0;
    while (i < length && (unsigned char)text[i] >= 32) i++, n++;
    while (n > 0) {
      if (Position.x + (long long)n * cx < Margins.right) {
        Position.x = sink.Draw(Position.x, Position.y, run, n);
        break;
      }
      int fit = (Margins.right - Position.x) / cx;
      if (fit < 0) fit = 0;
      // On a line narrower than one character each character gets a line, or the text never ends.
      if (fit == 0 && Position.x <= Margins.left) fit = 1;
      if (fit > 0) sink.Draw(Position.x, Position.y, run, fit);
      run += fit;
      n -= fit;
      LineFeed(true);
      PageIfFull(sink);
    }
    if (i >= length) break;
    switch (text[i++]) {
      case '\b':
        if (Position.x - cx > Margins.left) Position.x -= cx;
        break;
      case '\t':
        Position.x = Margins.left + tab * cx * ((Position.x - Margins.left) / cx / tab + 1);
        break;
      case '\n':
        LineFeed(!LfOnly);
        break;
      case '\f':
        Page(sink);
        break;
      case '\r':
        Position.x = Margins.left;
        break;
      default:
        break;
    }
    PageIfFull(sink);
  }
}
