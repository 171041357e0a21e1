/*
 * Lets the user edit a map object's coordinates in a table. Two comma-joined lists are split into
 * rows when the dialog opens, the cells are edited in place, and OK checks the rows one by one and
 * joins them back into the same members. A circle shows a single row with its radius, other types
 * one row for each point. The members change only after the last row has passed, so a refused edit
 * leaves them as they were.
 */
#include "DlgUpdateMarker.h"

#include <vector>

#include "Language.h"
#include "MapObjKind.h"
#include "MsgTip.h"

namespace {

// Pieces of a ","-joined list; an empty text has none.
std::vector<CString> SplitList(const CString& text) {
  // Empty pieces are kept, so that positions still match between two lists: "1,,2" gives three
  // pieces and "1," gives two, the last one empty.
  std::vector<CString> pieces;
  if (text.IsEmpty()) return pieces;
  int start = 0;
  for (;;) {
    const int comma = text.Find(L',', start);
    if (comma < 0) {
      pieces.push_back(text.Mid(start));
      return pieces;
    }
    pieces.push_back(text.Mid(start, comma - start));
    start = comma + 1;
  }
}

// Only decimal digits and at most one "."; no sign. Empty reads as 0.
bool IsPlainNumber(const CString& text) {
  int dots = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == L'.') {
      if (++dots > 1) return false;
    } else if (c < L'0' || c > L'9') {
      return false;
    }
  }
  return true;
}

// Value of the digits at the start; reading ends at the first other character, so "12.5" gives 12
// and an empty text gives 0.
int LeadingDigits(const CString& text) {
  int value = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > 1000000000) break;
  }
  return value;
}

}  // namespace

CDlgUpdateMarker::CDlgUpdateMarker(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

void CDlgUpdateMarker::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_POINT_LIST, m_lstPoints);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDlgUpdateMarker::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(82310));
  m_btnOK.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_lstPoints.SetExtendedStyle(m_lstPoints.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  SetupColumns();
  FillRows();
  CRect client;
  GetClientRect(&client);
  // OnSizeClient skips sizes that come before the list has a window, so the layout is run once
  // here by hand.
  OnSizeClient(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

void CDlgUpdateMarker::SetupColumns() {
  CRect rect;
  m_lstPoints.GetClientRect(&rect);
  const int width = (rect.Width() - 12) / 4;
  const CString radius = m_nType == MAP_OBJ_CIRCLE ? LangText(82308) : CString();
  const CString headers[] = {LangText(82309), LangText(20008), LangText(20009), radius};
  for (int column = 0; column < 4; ++column) {
    m_lstPoints.InsertColumn(column, headers[column], LVCFMT_CENTER, width);
  }
}

void CDlgUpdateMarker::FillRows() {
  const std::vector<CString> longitudes = SplitList(m_strLongitudes);
  const std::vector<CString> latitudes = SplitList(m_strLatitudes);
  // A point needs both values: with three longitudes and two latitudes only two rows appear, and
  // OnOK writes back just those two.
  size_t rows = longitudes.size() < latitudes.size() ? longitudes.size() : latitudes.size();
  const bool circle = m_nType == MAP_OBJ_CIRCLE;
  if (circle && rows > 1) rows = 1;
  for (size_t i = 0; i < rows; ++i) {
    const int row = m_lstPoints.InsertItem(static_cast<int>(i));
    CString label;
    if (circle) {
      label = LangText(82307);
    } else {
      label.Format(L"%s%d", LangText(82309).GetString(), static_cast<int>(i) + 1);
    }
    m_lstPoints.SetItemText(row, COL_LABEL, label);
    m_lstPoints.SetItemText(row, COL_LONGITUDE, longitudes[i]);
    m_lstPoints.SetItemText(row, COL_LATITUDE, latitudes[i]);
    m_lstPoints.SetEdit(row, COL_LONGITUDE);
    m_lstPoints.SetEdit(row, COL_LATITUDE);
    if (circle) {
      CString radius;
      radius.Format(L"%d", m_nRadius);
      m_lstPoints.SetItemText(row, COL_RADIUS, radius);
      m_lstPoints.SetEdit(row, COL_RADIUS);
    }
  }
}

// Returns an empty text when both values pass. The latitude is checked last, so its message
// replaces one for the longitude. The upper limits themselves are allowed: a longitude of 180
// passes, 180.1 does not.
CString CDlgUpdateMarker::CheckRow(const CString& longitude, const CString& latitude) {
  static const wchar_t kBadFormat[] = L"Invalid latitude format.";
  CString message;
  if (!IsPlainNumber(longitude)) {
    message = kBadFormat;
  } else if (const double value = _wtof(longitude); value < -180.0 || value > 180.0) {
    message = LangText(26022);
  }
  if (!IsPlainNumber(latitude)) {
    message = kBadFormat;
  } else if (const double value = _wtof(latitude); value < -90.0 || value > 90.0) {
    message = LangText(26023);
  }
  return message;
}

int CDlgUpdateMarker::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

void CDlgUpdateMarker::OnOK() {
  CString longitudes, latitudes;
  int radius = m_nRadius;
  for (int row = 0; row < m_lstPoints.GetItemCount(); ++row) {
    const CString longitude = m_lstPoints.GetItemText(row, COL_LONGITUDE);
    const CString latitude = m_lstPoints.GetItemText(row, COL_LATITUDE);
    const CString message = CheckRow(longitude, latitude);
    if (!message.IsEmpty()) {
      // Returning before the base OnOK keeps the dialog open at the first bad row, so the user can
      // correct it.
      ShowTip(message);
      return;
    }
    // The comma goes before every row but the first; a trailing one would come back from SplitList
    // as an additional empty piece.
    if (row > 0) {
      longitudes += L",";
      latitudes += L",";
    }
    longitudes += longitude;
    latitudes += latitude;
    // A circle has at most one row, so this is its only radius cell; without rows the old radius
    // stays.
    radius = LeadingDigits(m_lstPoints.GetItemText(row, COL_RADIUS));
  }
  m_strLongitudes = longitudes;
  m_strLatitudes = latitudes;
  m_nRadius = radius;
  CDlgPopupBase::OnOK();
}

void CDlgUpdateMarker::OnSizeClient(UINT, int cx, int cy) {
  if (!m_lstPoints.GetSafeHwnd()) return;
  constexpr int kMargin = 10;
  constexpr int kButtonWidth = 80;
  constexpr int kButtonHeight = 26;
  const int buttonTop = cy - kBottomHeight - kMargin - kButtonHeight;
  m_lstPoints.MoveWindow(kMargin, kTitleHeight + kMargin, cx - 2 * kMargin, buttonTop - kTitleHeight - 2 * kMargin);
  // With cx at 400, Cancel spans 310 to 390 and OK 220 to 300, which leaves one margin between
  // them.
  m_btnCancel.MoveWindow(cx - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  m_btnOK.MoveWindow(cx - 2 * (kMargin + kButtonWidth), buttonTop, kButtonWidth, kButtonHeight);
}
