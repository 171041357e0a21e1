#include "SkinComboBox.h"

IMPLEMENT_DYNAMIC(CSkinComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CSkinComboBox, CComboBox)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinComboBox::CSkinComboBox() {
  m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS, L"MS Sans Serif");
}

CSkinComboBox::~CSkinComboBox() = default;

BOOL CSkinComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  dwStyle = (dwStyle & ~0xCu) | 0x223u;
  return CComboBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CSkinComboBox::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const COLORREF field = IsWindowEnabled() ? RGB(251, 250, 251) : RGB(212, 208, 200);
  dc.SetBkColor(field);
  CRect fill(client.left, client.top + 2, client.right, client.bottom - 2);
  dc.FillSolidRect(&fill, field);
  CFont* old = dc.SelectObject(&m_font);
  CString text;
  GetWindowText(text);
  CRect textRect(client.left + 2, client.top + 2, client.right, client.bottom - 2);
  dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  dc.SelectObject(old);
}
