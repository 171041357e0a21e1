#include "Toolbar.h"

#include <cmath>

#include "IconPainter.h"
#include "MapStyle.h"
#include "TextPainter.h"

namespace vuz {
namespace {

// A glyph per button; button 5 and 6 change with their state.
const char* Glyph(int button, int state) {
  static const char* const kGlyphs[] = {
      "",     "\xE2\x97\x8F", "\xE2\x96\xAD", "\xE2\xAC\xA0", "\xE2\x8C\x95", "\xE2\xA4\xA2", "\xE2\x98\xB0",
      "\xE2\x96\xA4", "\xE2\x98\x85", "\xE2\x95\xB1", "\xE2\x97\xAF", "\xE2\x86\x94", "\xE2\x96\xB3",
      "+",    "\xE2\x88\x92", "\xE2\x86\x96", "\xE2\x8C\x82", "\xE2\x9C\x95", "\xE2\x87\x84", "\xE2\x9D\x96",
      "A",    "\xE2\x9B\xB6", "\xE2\x94\x81"};
  if (button == kToolMaximise && state == 0) return "\xE2\xA4\xA1";
  if (button == kToolPanel && state == 0) return "\xE2\x98\xB7";
  return kGlyphs[button];
}

struct TipTexts {
  const wchar_t* chinese;
  const wchar_t* english;
};

const TipTexts kTips[] = {
    {L"", L""},
    {L"标注点", L"Mark a point"},
    {L"矩形区域", L"Draw a rectangle"},
    {L"多边形区域", L"Draw a polygon"},
    {L"区域查车", L"Search vehicles in an area"},
    {L"最大化", L"Maximise"},
    {L"显示面板", L"Show the panel"},
    {L"地图类型", L"Map type"},
    {L"保存视图", L"Save this view"},
    {L"画线路", L"Draw a line"},
    {L"圆形区域", L"Draw a circle"},
    {L"测距", L"Measure a distance"},
    {L"测面积", L"Measure an area"},
    {L"放大", L"Zoom in"},
    {L"缩小", L"Zoom out"},
    {L"平移", L"Pan"},
    {L"默认视图", L"Home view"},
    {L"清除", L"Clear"},
    {L"切换地图", L"Next map type"},
    {L"车辆聚合", L"Group nearby vehicles"},
    {L"显示车名", L"Show vehicle names"},
    {L"全部车辆", L"Show every vehicle"},
    {L"比例尺", L"Scale bar"},
};

}  // namespace

const wchar_t* Toolbar::Tip(int button, int state, bool chinese) {
  if (!Valid(button)) return L"";
  if (button == kToolMaximise && state == 0) return chinese ? L"还原" : L"Restore";
  if (button == kToolPanel && state == 0) return chinese ? L"隐藏面板" : L"Hide the panel";
  return chinese ? kTips[button].chinese : kTips[button].english;
}

void Toolbar::SetChecked(int button, bool checked) {
  if (Valid(button)) checked_[button] = checked;
}

Toolbar::Toolbar() {
  visible_.fill(true);
  state_.fill(1);
  left_.fill(-1);
}

bool Toolbar::Show(int button, bool show) {
  if (!Valid(button)) return false;
  visible_[button] = show;
  return true;
}

bool Toolbar::SetState(int button, int state) {
  if (!Valid(button)) return false;
  state_[button] = state;
  return true;
}

void Toolbar::Draw(cairo_t* cr, int windowWidth, TextPainter& text) {
  const int size = style::kButtonSize;
  int count = 0;
  for (int b = 1; b <= kButtons; ++b) count += visible_[b] ? 1 : 0;
  left_.fill(-1);
  if (count == 0) return;
  int x = windowWidth - 8 - count * size;
  cairo_new_path(cr);
  cairo_rectangle(cr, x - 0.5, top_ - 0.5, count * size + 1, size + 1);
  SetColour(cr, style::kPanel);
  cairo_fill_preserve(cr);
  SetColour(cr, style::kPanelBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  for (int b = 1; b <= kButtons; ++b) {
    if (!visible_[b]) continue;
    left_[b] = x;
    if (b == active_ || checked_[b]) {
      cairo_rectangle(cr, x + 2, top_ + 2, size - 4, size - 4);
      SetColour(cr, 0x332563EB);
      cairo_fill_preserve(cr);
      SetColour(cr, style::kAccent);
      cairo_stroke(cr);
    }
    const char* glyph = Glyph(b, state_[b]);
    int w = 0, h = 0;
    text.Measure(cr, glyph, 15, false, &w, &h);
    text.Draw(cr, glyph, x + (size - w) / 2.0, top_ + (size - h) / 2.0, 15, false,
              b == active_ || checked_[b] ? style::kAccent : style::kText);
    x += size;
  }
}

int Toolbar::HitTest(int x, int y) const {
  if (y < top_ || y >= top_ + style::kButtonSize) return 0;
  for (int b = 1; b <= kButtons; ++b) {
    if (left_[b] >= 0 && x >= left_[b] && x < left_[b] + style::kButtonSize) return b;
  }
  return 0;
}

}  // namespace vuz

namespace vuz {

bool Toolbar::Centre(int button, int* x, int* y) const {
  if (!Valid(button) || left_[button] < 0) return false;
  *x = left_[button] + style::kButtonSize / 2;
  *y = top_ + style::kButtonSize / 2;
  return true;
}

int Toolbar::Bottom() const {
  for (int button = 1; button <= kButtons; ++button) {
    if (visible_[button]) return top_ + style::kButtonSize;
  }
  return 0;
}

RECT Toolbar::ButtonRect(int button) const {
  if (!Valid(button) || left_[button] < 0) return RECT{};
  return RECT{left_[button], top_, left_[button] + style::kButtonSize, top_ + style::kButtonSize};
}

}  // namespace vuz
