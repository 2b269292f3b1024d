#include "tests/support/layoutfaults.h"

#include <vector>

namespace {

std::string ClassOf(HWND c) {
  char cls[32] = "";
  GetClassNameA(c, cls, sizeof cls);
  return cls;
}

bool IsGroupBox(HWND c) {
  return lstrcmpiA(ClassOf(c).c_str(), "Button") == 0 && (GetWindowLongA(c, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string TextOf(HWND c) {
  char text[1024] = "";
  GetWindowTextA(c, text, sizeof text);
  return text;
}

}  // namespace

std::string LayoutFaults(HWND window) {
  std::string faults;
  RECT area;
  GetClientRect(window, &area);
  std::vector<HWND> controls;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) controls.push_back(c);
  auto rectOf = [window](HWND c) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto name = [&](HWND c) {
    RECT r = rectOf(c);
    return "[" + std::to_string(GetDlgCtrlID(c)) + " " + TextOf(c).substr(0, 16) + " " +
           std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
  };
  for (size_t i = 0; i < controls.size(); i++) {
    RECT r = rectOf(controls[i]), both;
    if (r.left < 0 || r.top < 0 || r.right > area.right || r.bottom > area.bottom)
      faults += name(controls[i]) + " outside the window; ";
    for (size_t j = i + 1; j < controls.size(); j++) {
      RECT o = rectOf(controls[j]);
      if (!IntersectRect(&both, &r, &o)) continue;
      if ((IsGroupBox(controls[i]) && Contains(r, o)) || (IsGroupBox(controls[j]) && Contains(o, r))) continue;
      faults += name(controls[i]) + " overlaps " + name(controls[j]) + "; ";
    }
    std::string cls = ClassOf(controls[i]);
    LONG style = GetWindowLongA(controls[i], GWL_STYLE);
    std::string text = TextOf(controls[i]);
    bool scrolls = lstrcmpiA(cls.c_str(), "Edit") == 0 && (style & ES_MULTILINE);
    if (text.empty() || scrolls || IsGroupBox(controls[i])) continue;
    HDC dc = GetDC(controls[i]);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(controls[i], WM_GETFONT, 0, 0));
    bool isStatic = lstrcmpiA(cls.c_str(), "Static") == 0 && (style & SS_TYPEMASK) <= SS_RIGHT;
    bool isEdit = lstrcmpiA(cls.c_str(), "Edit") == 0;
    // The room a control's own drawing takes from its text: a push button's edges, an edit's
    // margins, the box or circle of a check or radio button.
    int box = isStatic ? 0 : isEdit ? 8
              : ((style & 0x0F) == BS_PUSHBUTTON || (style & 0x0F) == BS_DEFPUSHBUTTON) ? 8 : 18;
    RECT need = {0, 0, r.right - r.left - box, 0};
    DrawTextA(dc, text.c_str(), -1, &need,
              DT_CALCRECT | (isEdit ? DT_SINGLELINE : DT_WORDBREAK) |
                  ((isStatic && (style & SS_NOPREFIX)) || isEdit ? DT_NOPREFIX : 0));
    SelectObject(dc, old);
    ReleaseDC(controls[i], dc);
    if (need.bottom > r.bottom - r.top || (!isEdit && need.right > r.right - r.left - box))
      faults += name(controls[i]) + " clipped; ";
  }
  return faults;
}
