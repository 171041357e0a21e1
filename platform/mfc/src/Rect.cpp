#include "Rect.h"

#include <utility>

BOOL CRect::PtInRect(POINT point) const { return ::PtInRect(this, point); }

BOOL CRect::EqualRect(const RECT* rect) const { return ::EqualRect(this, rect); }

void CRect::InflateRect(int l, int t, int r, int b) {
  left -= l;
  top -= t;
  right += r;
  bottom += b;
}

void CRect::OffsetRect(int x, int y) {
  left += x;
  right += x;
  top += y;
  bottom += y;
}

void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }

BOOL CRect::UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

BOOL CRect::SubtractRect(const RECT* from, const RECT* cut) { return ::SubtractRect(this, from, cut); }

CRect CRect::operator+(POINT point) const {
  CRect result(*this);
  result.OffsetRect(point);
  return result;
}

CRect CRect::operator-(POINT point) const {
  CRect result(*this);
  result.OffsetRect(-point.x, -point.y);
  return result;
}

CRect CRect::operator+(SIZE size) const {
  CRect result(*this);
  result.OffsetRect(size);
  return result;
}

CRect CRect::operator-(SIZE size) const {
  CRect result(*this);
  result.OffsetRect(-size.cx, -size.cy);
  return result;
}

CRect CRect::operator+(const RECT* rect) const {
  CRect result(*this);
  result.InflateRect(rect);
  return result;
}

CRect CRect::operator-(const RECT* rect) const {
  CRect result(*this);
  result.DeflateRect(rect);
  return result;
}

CRect CRect::operator&(const RECT& rect) const {
  CRect result;
  result.IntersectRect(this, &rect);
  return result;
}

CRect CRect::operator|(const RECT& rect) const {
  CRect result;
  result.UnionRect(this, &rect);
  return result;
}

CRect CPoint::operator+(const RECT* rect) const { return CRect(rect) + *this; }

CRect CPoint::operator-(const RECT* rect) const { return CRect(rect) - *this; }
