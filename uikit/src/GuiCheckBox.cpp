#include "GuiCheckBox.h"

#include <algorithm>

#include "PathManager.h"

IMPLEMENT_DYNAMIC(CGuiCheckBox, CButton)

BEGIN_MESSAGE_MAP(CGuiCheckBox, CButton)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_KEYUP()
ON_MESSAGE(BM_CLICK, OnClick)
END_MESSAGE_MAP()

namespace {

constexpr int kBox = 13;

bool StyleOne() { return CPathManager::GetInstance()->ReadUIStyle() == 1; }

}  // namespace

CGuiCheckBox::CGuiCheckBox()
    : m_clrFrame(GetSysColor(COLOR_HIGHLIGHT)), m_clrLabel(StyleOne() ? RGB(255, 255, 255) : RGB(0, 0, 0)) {}

void CGuiCheckBox::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(0, BS_OWNERDRAW);
}

void CGuiCheckBox::SetCheck(int nCheck) {
  m_nCheck = nCheck;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

CRect CGuiCheckBox::BoxRect(const CRect& item, BOOL leftText) {
  CRect box = item;
  if (item.Height() >= 14) {
    box.top = item.top + (item.Height() - kBox) / 2;
    box.bottom = box.top + kBox;
  }
  if (leftText) {
    box.left = item.right - kBox;
  } else {
    box.right = item.left + kBox;
  }
  return box;
}

CRect CGuiCheckBox::LabelRect(const CRect& item, BOOL leftText) {
  CRect label = item;
  if (!leftText) label.left = item.left + 17;
  return label;
}

void CGuiCheckBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  const CRect item(lpDrawItemStruct->rcItem);
  const BOOL leftText = (GetStyle() & BS_LEFTTEXT) != 0;
  dc->SetBkMode(TRANSPARENT);
  CString label;
  GetWindowText(label);

  CRect box = BoxRect(item, leftText);
  CBrush frame(m_clrFrame);
  dc->FrameRect(&box, &frame);
  box.DeflateRect(1, 1);
  dc->FillSolidRect(&box, GetSysColor(COLOR_BTNHIGHLIGHT));
  box.DeflateRect(1, 1);

  const bool disabled = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
  const bool styleOne = StyleOne();
  if (disabled && !styleOne) {
    const CSize extent = dc->GetTextExtent(label);
    dc->DrawState(CPoint(LabelRect(item, leftText).left, BoxRect(item, leftText).top), extent, label.GetString(),
                  DSS_DISABLED, TRUE, 0, static_cast<CBrush*>(nullptr));
  } else {
    CRect labelRect = LabelRect(item, leftText);
    dc->SetTextColor(disabled ? m_clrDisabled : m_clrLabel);
    dc->DrawText(label, &labelRect, DT_SINGLELINE | DT_VCENTER);
  }
  if ((lpDrawItemStruct->itemState & (ODS_FOCUS | ODS_NOFOCUSRECT)) == ODS_FOCUS) DrawFocus(dc, item, label, leftText);

  if ((lpDrawItemStruct->itemState & ODS_CHECKED) || m_nCheck) {
    CPen pen(PS_SOLID, 1, m_clrTick);
    CPen* old = dc->SelectObject(&pen);
    const int a = box.left, b = box.top, c = box.right, d = box.bottom, m = b + (d - b) / 2;
    for (int k = 0; k < 3; ++k) {
      dc->MoveTo(a + 1, m + 1 - k);
      dc->LineTo(a + 3, d - 2 - k);
      dc->LineTo(c - 1, b + 2 - k);
    }
    dc->SelectObject(old);
  }
}

// A dotted frame round the label shows where Space lands.
void CGuiCheckBox::DrawFocus(CDC* dc, const CRect& item, const CString& label, BOOL leftText) {
  const CRect labelRect = LabelRect(item, leftText);
  const CSize extent = dc->GetTextExtent(label);
  CRect focus(labelRect.left, labelRect.CenterPoint().y - extent.cy / 2 - 1, 0, 0);
  focus.right = std::min(labelRect.right, focus.left + extent.cx + 2);
  focus.bottom = focus.top + extent.cy + 2;
  dc->DrawFocusRect(&focus);
}

BOOL CGuiCheckBox::OnEraseBkgnd(CDC*) { return FALSE; }

void CGuiCheckBox::Toggle() {
  m_nCheck = m_nCheck == 1 ? 0 : 1;
  Invalidate();
  UpdateWindow();
}

void CGuiCheckBox::OnLButtonDown(UINT nFlags, CPoint point) {
  CButton::OnLButtonDown(nFlags, point);
  Toggle();
}

// Space released on the pushed box clicks it; the parent hears of the click
// with the new state, as after the mouse's.
void CGuiCheckBox::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE && (GetState() & BST_PUSHED)) Toggle();
  CButton::OnKeyUp(nChar, nRepCnt, nFlags);
}

LRESULT CGuiCheckBox::OnClick(WPARAM wParam, LPARAM lParam) {
  if (IsWindowEnabled()) Toggle();
  return DefWindowProc(BM_CLICK, wParam, lParam);
}
