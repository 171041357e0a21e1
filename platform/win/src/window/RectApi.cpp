// Rectangle helpers.
#include <windows.h>

#include <algorithm>

#include "win/window.h"

namespace {

// Inverted rectangles count as empty too, as does one with only a single side of zero length.
bool Empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

WIN_EXTERN_C_BEGIN

BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}

// A null pointer is reported as empty.
BOOL WINAPI IsRectEmpty(const RECT* lprc) { return !lprc || Empty(*lprc) ? TRUE : FALSE; }

// Compares coordinates only, so two empty rectangles at different places are not equal.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Left and top belong to the rectangle, right and bottom do not: {0, 0, 10, 10} holds (0, 0) but
// not (10, 10), so adjoining rectangles never share a point.
BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  *lprc = RECT{lprc->left + dx, lprc->top + dy, lprc->right + dx, lprc->bottom + dy};
  return TRUE;
}

// Negative amounts shrink, with no clamp: {0, 0, 10, 10} by -6 becomes the inverted {6, 6, 4, 4},
// which Empty treats as empty.
BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  *lprc = RECT{lprc->left - dx, lprc->top - dy, lprc->right + dx, lprc->bottom + dy};
  return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  // Built apart from the destination, which may therefore be one of the inputs. {0, 0, 10, 10} and
  // {10, 0, 20, 10} only touch, giving left and right both 10: the result is zeroed and FALSE
  // returned.
  const RECT result{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                    std::min(a->bottom, b->bottom)};
  *lprcDst = Empty(result) ? RECT{0, 0, 0, 0} : result;
  return Empty(result) ? FALSE : TRUE;
}

BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  // An empty input must not stretch the union with its coordinates, so the other one is taken
  // alone.
  if (Empty(*a) || Empty(*b)) {
    *lprcDst = Empty(*a) ? (Empty(*b) ? RECT{0, 0, 0, 0} : *b) : *a;
  } else {
    *lprcDst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
  }
  return Empty(*lprcDst) ? FALSE : TRUE;
}

// What is left of `a` once `b` is taken away, when that is a rectangle; else `a`.
BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* a, const RECT* b) {
  if (!lprcDst || !a || !b) return FALSE;
  RECT rest = *a;
  // Something can be cut only when `b` spans `a` fully in one direction and reaches one of its
  // ends. Taking {0, 0, 10, 4} from {0, 0, 10, 10} leaves {0, 4, 10, 10}; a band from 4 to 6 would
  // leave two pieces, so `a` stays whole.
  if (b->left <= a->left && b->right >= a->right) {
    if (b->top <= a->top && b->bottom > a->top) rest.top = std::min(b->bottom, a->bottom);
    else if (b->bottom >= a->bottom && b->top < a->bottom) rest.bottom = std::max(b->top, a->top);
  } else if (b->top <= a->top && b->bottom >= a->bottom) {
    if (b->left <= a->left && b->right > a->left) rest.left = std::min(b->right, a->right);
    else if (b->right >= a->right && b->left < a->right) rest.right = std::max(b->left, a->left);
  }
  *lprcDst = Empty(rest) ? RECT{0, 0, 0, 0} : rest;
  return Empty(rest) ? FALSE : TRUE;
}

WIN_EXTERN_C_END
