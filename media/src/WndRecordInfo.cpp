/*
 * Paints one day of recordings as a timeline, with a row per channel, coloured bars for recorded
 * spans and an optional vertical cursor that shows the time under the mouse. AddSegment stores a
 * span's seconds together with its rectangle; OnPaint uses the rectangle, and OnSize works it out
 * again from the seconds. SetVehicle belongs before AddSegment, because a bar takes its height
 * from the row count at the moment it is added. Mouse handlers only change the cursor state and
 * ask for a repaint, while a double click sends the chosen second and row to the parent.
 */
#include "WndRecordInfo.h"

#include "GlobalFont.h"
#include "MemDCEx.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kDaySeconds = 86400;
constexpr int kTickBand = 16;
constexpr int kHourTick = 5;
constexpr int kLabelWidth = 40;
constexpr int kLabelHeight = 28;
constexpr int kNameHalfHeight = 14;
constexpr int kNameRightGap = 100;
constexpr int kTipGap = 2;
constexpr COLORREF kTimelineBack = RGB(242, 242, 242);
constexpr COLORREF kAlarmBar = RGB(255, 0, 0);
constexpr COLORREF kNormalBar = RGB(15, 118, 1);

}  // namespace

BEGIN_MESSAGE_MAP(CWndRecordInfo, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CWndRecordInfo::CWndRecordInfo()
    : m_nRowCount(4), m_nDevId(-1), m_bCursor(FALSE), m_ptCursor(0, 0), m_ptMouse(0, 0), m_rcTip(0, 0, 0, 0),
      m_nLastRowBottom(0) {}

BOOL CWndRecordInfo::Create(CWnd* pParent, const CRect& rect, UINT nID) {
  // Without CS_DBLCLKS Windows would not send the double-click message that OnLButtonDblClk
  // depends on.
  const LPCTSTR wndClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return CWnd::Create(wndClass, L"", WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

int CWndRecordInfo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  return 0;
}

// An id that is not found keeps the previous row count, but the channel names then stay blank.
void CWndRecordInfo::SetVehicle(int devId) {
  m_nDevId = devId;
  if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId)) {
    m_nRowCount = vehicle->GetChannelCount();
  }
  if (GetSafeHwnd()) Invalidate();
}

void CWndRecordInfo::AddSegment(int row, int beginSecond, int endSecond, int recordType) {
  RecTimeSegment segment{};
  CRect bar = BarRect(GetGraphRect(), row, beginSecond, endSecond);
  segment.rect = bar;
  segment.nRecordType = recordType;
  segment.nBeginSecond = beginSecond;
  segment.nEndSecond = endSecond;
  // A row outside 0 to MAX_ROWS - 1 is dropped, since it would index past the array.
  if (row >= 0 && row < MAX_ROWS) m_vecSegments[row].push_back(segment);
  if (GetSafeHwnd()) Invalidate();
}

void CWndRecordInfo::Clear() {
  for (auto& row : m_vecSegments) row.clear();
  if (GetSafeHwnd()) Invalidate();
}

CRect CWndRecordInfo::GetGraphRect() const {
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  CRect graph;
  graph.left = client.left + 1;
  graph.top = client.top + 1;
  // Trims the width to a multiple of 48, so that hours and two-hour steps are whole pixels. A
  // client 1000 wide has left 1 and 999 % 48 = 39, so right is 961, the width 960 and an hour 40
  // pixels.
  graph.right = client.right - (client.right - graph.left) % 48;
  // Leaves room below the graph for the hour labels: a client 320 high loses 20 and then 16,
  // giving a bottom of 284.
  graph.bottom = client.bottom - (client.bottom - client.top) / 16 - kTickBand;
  return graph;
}

// Keeps a band free at the bottom of the graph for the ticks. With top 1, bottom 284 and four
// rows, the height is 267 / 4 = 66. The result is 0 without rows and may be 0 in a tiny window, so
// callers that divide by it test it first.
int CWndRecordInfo::RowHeight(const CRect& graph) const {
  return m_nRowCount > 0 ? (graph.bottom - graph.top - kTickBand) / m_nRowCount : 0;
}

// Maps seconds of the day to pixels. At a width of 960 a pixel stands for 90 seconds, so 3600 to
// 7200 covers 40 to 80 from the left edge.
CRect CWndRecordInfo::BarRect(const CRect& graph, int row, int beginSecond, int endSecond) const {
  const long long width = graph.Width();
  const int x1 = graph.left + static_cast<int>(width * beginSecond / kDaySeconds);
  int x2 = graph.left + static_cast<int>(width * endSecond / kDaySeconds);
  // A recording too short for a pixel would vanish; 0 to 30 seconds at width 960 gives 0 for both
  // ends and is widened to one.
  if (x2 == x1) x2 = x1 + 1;
  const int h = RowHeight(graph);
  return CRect(x1, graph.top + row * h, x2, graph.top + (row + 1) * h);
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CWndRecordInfo::OnEraseBkgnd(CDC*) { return TRUE; }

void CWndRecordInfo::OnPaint() {
  // Constructed before the early return, because it validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (m_nRowCount <= 0) return;
  CRect client;
  GetClientRect(&client);
  CMemDCEx dc(&paint, client);
  CFont* oldFont = dc.SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&client, kTimelineBack);
  const CRect graph = GetGraphRect();
  // Bars go first, so that the grid, names and cursor are drawn over them.
  for (int row = 0; row < m_nRowCount && row < MAX_ROWS; ++row) {
    for (const auto& segment : m_vecSegments[row]) {
      dc.FillSolidRect(&segment.rect, segment.nRecordType == 1 ? kAlarmBar : kNormalBar);
    }
  }
  DrawGrid(&dc, graph);
  DrawChannelNames(&dc, graph);
  DrawCursor(&dc, graph);
  dc.SelectObject(oldFont);
}

void CWndRecordInfo::DrawGrid(CDC* pDC, const CRect& graph) {
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = pDC->SelectObject(&pen);
  // With the null brush Rectangle draws just the frame and leaves the bars inside visible.
  HGDIOBJ oldBrush = pDC->SelectObject(::GetStockObject(NULL_BRUSH));
  pDC->Rectangle(&graph);
  const int h = RowHeight(graph);
  for (int k = 1; k <= m_nRowCount; ++k) {
    pDC->MoveTo(graph.left, graph.top + k * h);
    pDC->LineTo(graph.right, graph.top + k * h);
  }
  m_nLastRowBottom = graph.top + m_nRowCount * h;
  const int hour = graph.Width() / 24;
  const int twoHours = graph.Width() / 12;
  for (int k = 1; k <= 24; ++k) {
    pDC->MoveTo(graph.left + k * hour, graph.bottom);
    pDC->LineTo(graph.left + k * hour, graph.bottom - kHourTick);
  }
  pDC->SetTextColor(RGB(0, 0, 0));
  for (int k = 0; k <= 12; ++k) {
    const int x = graph.left + k * twoHours;
    if (k > 0) {
      pDC->MoveTo(x, graph.bottom);
      pDC->LineTo(x, graph.bottom - kTickBand);
      // A second line one pixel to the right makes the two-hour ticks thicker than the hourly
      // ones.
      pDC->MoveTo(x + 1, graph.bottom);
      pDC->LineTo(x + 1, graph.bottom - kTickBand);
    }
    CString label;
    label.Format(L"%02d:00", k * 2);
    // Labels are placed around their tick, except the first, which would otherwise begin left of
    // the graph.
    const int left = k == 0 ? graph.left : x - kLabelWidth / 2;
    CRect box(left, graph.bottom, left + kLabelWidth, graph.bottom + kLabelHeight);
    pDC->DrawText(label, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void CWndRecordInfo::DrawChannelNames(CDC* pDC, const CRect& graph) {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  if (vehicle == nullptr) return;
  pDC->SetTextColor(RGB(0, 0, 0));
  const int h = RowHeight(graph);
  for (int row = 0; row < m_nRowCount; ++row) {
    const int middle = graph.top + row * h + h / 2;
    CRect box(0, middle - kNameHalfHeight, graph.right - kNameRightGap, middle + kNameHalfHeight);
    pDC->DrawText(vehicle->GetChannelName(row), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CWndRecordInfo::DrawCursor(CDC* pDC, const CRect& graph) {
  if (!m_bCursor) {
    m_ptCursor = CPoint(0, 0);
    return;
  }
  // Outside the graph's sides nothing is drawn, and m_ptCursor keeps its last position.
  if (m_ptMouse.x < graph.left || m_ptMouse.x > graph.right) return;
  m_ptCursor = m_ptMouse;
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = pDC->SelectObject(&pen);
  pDC->MoveTo(m_ptCursor.x, graph.top);
  pDC->LineTo(m_ptCursor.x, graph.bottom);
  pDC->SelectObject(oldPen);
  DrawTimeTip(pDC, graph, m_ptCursor);
}

void CWndRecordInfo::DrawTimeTip(CDC* pDC, const CRect& graph, CPoint point) {
  const int h = RowHeight(graph);
  if (graph.Width() <= 0 || h <= 0) return;
  // The reverse of BarRect: 500 pixels in at width 960 is second 45000, shown as 12:30:00. The
  // right edge itself gives 24:00:00.
  const int second = static_cast<int>(static_cast<long long>(point.x - graph.left) * kDaySeconds / graph.Width());
  const int row = (point.y - graph.top) / h;
  CString text;
  // Division rounds toward zero, so a point just above the graph also yields row 0; the test on y
  // keeps the channel name out there.
  if (row >= 0 && row < m_nRowCount && point.y > 1) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
    const CString name = vehicle != nullptr ? vehicle->GetChannelName(row) : CString();
    text.Format(L"%s %02d:%02d:%02d", name.GetString(), second / 3600, second / 60 % 60, second % 60);
  } else {
    text.Format(L"%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  }
  const CSize size = pDC->GetTextExtent(text);
  CRect tip;
  // Text that would run past the right edge moves to the left of the cursor.
  if (point.x + size.cx < graph.right) {
    tip.SetRect(point.x + kTipGap, m_ptMouse.y - size.cy, point.x + kTipGap + size.cx, m_ptMouse.y);
  } else {
    tip.SetRect(point.x - kTipGap - size.cx, m_ptMouse.y - size.cy, point.x - kTipGap, m_ptMouse.y);
  }
  pDC->DrawText(text, &tip, DT_SINGLELINE | DT_VCENTER);
  m_rcTip = tip;
  m_strTip = text;
}

void CWndRecordInfo::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  const CRect graph = GetGraphRect();
  for (int row = 0; row < MAX_ROWS; ++row) {
    for (auto& segment : m_vecSegments[row]) {
      // Starting from the stored seconds rather than the old rectangle keeps rounding from
      // building up over many resizes.
      segment.rect = BarRect(graph, row, segment.nBeginSecond, segment.nEndSecond);
    }
  }
}

void CWndRecordInfo::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  // Once the cursor is on, it follows the mouse, and further clicks change nothing until a right
  // click turns it off.
  if (m_bCursor) return;
  m_bCursor = TRUE;
  m_ptMouse = point;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CWndRecordInfo::OnMouseMove(UINT nFlags, CPoint point) {
  CWnd::OnMouseMove(nFlags, point);
  if (!m_bCursor) return;
  m_ptMouse = point;
  Invalidate(FALSE);
}

void CWndRecordInfo::OnRButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnRButtonDown(nFlags, point);
  m_bCursor = FALSE;
}

void CWndRecordInfo::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDblClk(nFlags, point);
  const CRect graph = GetGraphRect();
  const int h = RowHeight(graph);
  if (h <= 0 || graph.Width() <= 0) return;
  const int second = static_cast<int>(static_cast<long long>(point.x - graph.left) * kDaySeconds / graph.Width());
  const int row = (point.y - graph.top) / h;
  // The second travels in WPARAM and the row in LPARAM. Neither is clamped, so a click right of
  // the graph sends 86400 or more.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_REC_TIMELINE_PICK, second, row);
}
