/*
 * Draws a track as a bar chart that grows with the replay. The base window paints frame, grid,
 * bars and hover text, and the speed and fuel charts supply the titles, labels, bar heights and
 * texts. SetPoints and AddPoint store pointers under m_lock without owning the points, so Clear
 * has to come before the points are given back to their pool. Draw shows the points up to
 * m_nCurIndex through a kept scan of the highest point in each pixel column.
 */
#include "WndTrackBackInfo.h"

#include <algorithm>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "DrawHelpers.h"
#include "GlobalFont.h"
#include "Language.h"
#include "MemDC.h"
#include "UnitText.h"
#include "VehicleTrack.h"

namespace {

constexpr COLORREF kChartBack = 0xF2F2F2;
constexpr COLORREF kGridColor = 0x7B7B7B;
constexpr COLORREF kBarColor = 0x008000;
constexpr int kGridLines = 10;

CString PointTimeText(const _VehicleTrack_S& point) {
  const SYSTEMTIME time = PackedTimeToSystemTime(point.Gps.Time);
  CString text;
  text.Format(L"%4d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
              time.wSecond);
  return text;
}

// The stored speed is in tenths: 655 is formatted as 65.5.
CString PointSpeedText(const _VehicleTrack_S& point) { return FormatSpeed(static_cast<float>(TrackSpeed(point)) / 10.0f); }

}  // namespace

BEGIN_MESSAGE_MAP(CWndTrackBackInfo, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CWndTrackBackInfo::Create(CWnd* parent, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"", WS_CHILD, CRect(0, 0, 0, 0),
                      parent, id);
}

void CWndTrackBackInfo::SetPoints(const std::vector<_VehicleTrack_S*>& points) {
  CAutoLock guard(&m_lock);
  m_points = points;
  // ScanColumns notices only a changed count or width, so a new list of the same length would go
  // on showing the old points.
  m_scan = ColumnScan{};
}

void CWndTrackBackInfo::AddPoint(_VehicleTrack_S* point) {
  CAutoLock guard(&m_lock);
  m_points.push_back(point);
}

int CWndTrackBackInfo::GetPointCount() {
  CAutoLock guard(&m_lock);
  return static_cast<int>(m_points.size());
}

// Does not lock: the caller has to hold m_lock.
const _VehicleTrack_S* CWndTrackBackInfo::PointAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_points.size())) return nullptr;
  return m_points[static_cast<size_t>(index)];
}

int CWndTrackBackInfo::ShownCount() const { return std::min(m_nShowCount, static_cast<int>(m_points.size())); }

void CWndTrackBackInfo::Reset() {
  m_nCurIndex = 0;
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void CWndTrackBackInfo::Clear() {
  CAutoLock guard(&m_lock);
  m_points.clear();
  m_scan = ColumnScan{};
  m_nCurIndex = 0;
}

CString CWndTrackBackInfo::GetPointText(int) { return CString(); }

CWndTrackBackInfo::Frame CWndTrackBackInfo::FrameOf(const CRect& client) {
  const int height = client.Height();
  // Takes off the pixels that do not divide by ten, so that the last grid line lies on the base
  // line: a height of 208 gives spare 3 and a frame from 23 to 203. Adding 10 keeps the result
  // from going negative below a height of 25.
  const int spare = ((height - 25) % 10 + 10) % 10;
  return {client.left + 20, client.top + spare + 20, client.bottom - 5, client.right - 10};
}

// Returns -1 when the mouse is left of, right of or above the plot, or when there are no points.
int CWndTrackBackInfo::HoverIndex(const Frame& frame, CPoint mouse, int count) {
  if (mouse.x <= frame.x0 || mouse.x >= frame.xR || mouse.y <= frame.yT || count <= 0) return -1;
  const double position = static_cast<double>(mouse.x - frame.x0) * count / (frame.xR - frame.x0);
  const int whole = static_cast<int>(position);
  const int index = std::max(position - whole >= 0.5 ? whole : whole - 2, 0);
  return index < count ? index : -1;
}

void CWndTrackBackInfo::Draw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  FillWndBk(pDC, this, kChartBack);
  pDC->SetBkMode(TRANSPARENT);
  CFont* oldFont = pDC->SelectObject(CFont::FromHandle(CGlobalFont::Instance().GetNormalFont()));
  const Frame frame = FrameOf(client);
  DrawLine(pDC, CPoint(frame.x0, frame.yT), CPoint(frame.x0, frame.yB), RGB(0, 0, 0));
  const CString title = GetTitle();
  const CSize titleSize = pDC->GetTextExtent(title);
  CRect titleRect(frame.x0, frame.yT - titleSize.cy, frame.x0 + titleSize.cx, frame.yT);
  pDC->DrawText(title, &titleRect, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  DrawCaption(pDC, client, titleRect);
  const int step = (frame.yB - frame.yT) / kGridLines;
  for (int k = 1; k <= kGridLines; ++k) {
    const int y = frame.yT + k * step;
    DrawLine(pDC, CPoint(frame.x0, y), CPoint(frame.xR, y), kGridColor);
    CRect label(client.left, y - 8, frame.x0 - 2, y + 8);
    pDC->DrawText(GetLabel(k), &label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // GetPointText takes m_lock again inside DrawHoverText, so the lock has to allow a second entry
  // by the same thread.
  CAutoLock guard(&m_lock);
  const int count = ShownCount();
  ScanColumns(frame, count, std::min(count - 1, m_nCurIndex));
  for (size_t column = 0; column < m_scan.highest.size(); ++column) {
    const _VehicleTrack_S* highest = m_scan.highest[column];
    if (highest != nullptr) DrawBar(pDC, static_cast<int>(column) + client.left + 20, *highest, frame);
  }
  DrawHoverText(pDC, client, frame, count);
  pDC->SelectObject(oldFont);
}

// The bars of one column of pixels overlap from the base line up, so only the
// highest shows. A day's track has far more points than the chart has columns,
// and the replay mostly moves on: each column's highest point is kept, and a
// paint reads only the points replayed since the last one. A chart with no
// room between its axis and its right end shows no bars.
void CWndTrackBackInfo::ScanColumns(const Frame& frame, int count, int reached) {
  const int width = std::max(frame.xR - frame.x0, 0);
  // Either change moves points to other columns, so the scan starts over.
  if (count != m_scan.count || width != m_scan.width) {
    m_scan = ColumnScan{count, width, -1, std::vector<const _VehicleTrack_S*>(static_cast<size_t>(width))};
  }
  if (width == 0) return;
  if (reached < m_scan.scannedTo) RewindColumns(reached);
  for (int i = m_scan.scannedTo + 1; i <= reached; ++i) {
    // With 1000 points on 200 columns, points 0 to 4 fall in column 0 and point 999 in column 199.
    // The product is taken in 64 bits, as a long track could overflow an int.
    const auto column = static_cast<size_t>(static_cast<int64_t>(i) * width / count);
    const _VehicleTrack_S* point = m_points[static_cast<size_t>(i)];
    const _VehicleTrack_S*& highest = m_scan.highest[column];
    if (highest == nullptr || GetBarValue(*point) > GetBarValue(*highest)) highest = point;
  }
  m_scan.scannedTo = std::max(m_scan.scannedTo, reached);
}

// Going back keeps the columns wholly before the point reached; the column it
// falls in is read again from its first point.
void CWndTrackBackInfo::RewindColumns(int reached) {
  const int64_t width = m_scan.width, count = m_scan.count;
  const int64_t column = reached < 0 ? 0 : reached * width / count;
  std::fill(m_scan.highest.begin() + column, m_scan.highest.end(), nullptr);
  // The division rounds up to the column's first point, and scannedTo is the one before it. With
  // 1000 points, 200 columns and 57 reached, the column is 11, its first point 55 and scannedTo
  // 54, so 55 to 57 are read again.
  m_scan.scannedTo = static_cast<int>((column * count + width - 1) / width) - 1;
}

void CWndTrackBackInfo::DrawBar(CDC* pDC, int x, const _VehicleTrack_S& point, const Frame& frame) {
  const int height = GetBarHeight(point, frame);
  if (height != 0) DrawLine(pDC, CPoint(x, frame.yB), CPoint(x, frame.yB - height), kBarColor);
}

void CWndTrackBackInfo::DrawHoverText(CDC* pDC, const CRect& client, const Frame& frame, int count) {
  const int index = HoverIndex(frame, m_ptMouse, count);
  if (index < 0) return;
  const CString text = GetPointText(index);
  if (text.IsEmpty()) return;
  const CSize size = pDC->GetTextExtent(text);
  // Text that would pass the right edge goes to the left of the mouse.
  const bool fitsRight = m_ptMouse.x + size.cx <= client.right;
  const int left = fitsRight ? m_ptMouse.x : m_ptMouse.x - size.cx;
  CRect rect(left, m_ptMouse.y - size.cy, left + size.cx, m_ptMouse.y);
  pDC->DrawText(text, &rect, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

void CWndTrackBackInfo::OnPaint() {
  CPaintDC dc(this);
  CMemDC memory(dc, this);
  Draw(&memory.GetDC());
}

// Draw fills the background itself; erasing first would only flicker.
BOOL CWndTrackBackInfo::OnEraseBkgnd(CDC*) { return TRUE; }

void CWndTrackBackInfo::OnMouseMove(UINT nFlags, CPoint point) {
  m_ptMouse = point;
  CRect client;
  GetClientRect(&client);
  client.bottom -= 5;
  InvalidateRect(&client, FALSE);
  CWnd::OnMouseMove(nFlags, point);
}

// ---- Speed chart ----------------------------------------------------------------------

CString CWndTrackSpeed::GetTitle() {
  static const int kUnitTexts[] = {39033, 39034, 39055};
  const int unit = CConfigSelvoINI::GetInstance()->GetSpeedUnit();
  if (unit < 0 || unit > 2) return CString();
  CString title;
  title.Format(L"%s(%s)", LangText(20007).GetString(), LangText(kUnitTexts[unit]).GetString());
  return title;
}

void CWndTrackSpeed::DrawCaption(CDC* pDC, const CRect& client, const CRect& title) {
  CRect box(client.Width() / 2, title.top, client.Width() / 2 + title.Width(), title.bottom);
  pDC->DrawText(LangText(63024), &box, DT_LEFT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
}

CString CWndTrackSpeed::GetLabel(int k) {
  CString label;
  // From 180 at the first line below the top to 0 at the base line, matching the 200 that
  // GetBarHeight takes as full height.
  label.Format(L"%d", 200 - 20 * k);
  return label;
}

int CWndTrackSpeed::GetBarHeight(const _VehicleTrack_S& point, const Frame& frame) {
  // Reads the number back from the formatted text, so the bar follows the unit shown. A text
  // beginning with 65 gives 58 pixels in a frame of 180.
  return _wtoi(PointSpeedText(point)) * (frame.yB - frame.yT) / 200;
}

uint32_t CWndTrackSpeed::GetBarValue(const _VehicleTrack_S& point) { return TrackSpeed(point); }

CString CWndTrackSpeed::GetPointText(int index) {
  CAutoLock guard(&m_lock);
  const _VehicleTrack_S* point = PointAt(index);
  if (point == nullptr) return CString();
  return PointTimeText(*point) + L" " + PointSpeedText(*point);
}

// ---- Fuel chart -----------------------------------------------------------------------

void CWndTrackYouliang::Reset() {
  {
    CAutoLock guard(&m_lock);
    // With fewer than two points the scale and the replay position stay as they are.
    if (m_points.size() < 2) return;
    int largest = 0;
    // The scale is taken over the whole track, so it does not shift during the replay.
    for (const _VehicleTrack_S* point : m_points) largest = std::max(largest, static_cast<int>(TrackFuel(*point)));
    m_nMaxFuel = largest;
  }
  CWndTrackBackInfo::Reset();
}

void CWndTrackYouliang::Clear() {
  CWndTrackBackInfo::Clear();
  m_nMaxFuel = 0;
}

int CWndTrackYouliang::GetScaleUnit() const {
  // The largest value is in hundredths and must fit under nine of the ten steps, hence 900,
  // rounded up. Without a maximum, 16000 gives 16899 / 900 = 18, so the labels run from 162 to 0.
  const int largest = m_nMaxFuel != 0 ? m_nMaxFuel : 16000;
  return (largest + 899) / 900;
}

CString CWndTrackYouliang::GetTitle() {
  CString title;
  title.Format(L"%s(%s)", LangText(39665).GetString(), LangText(39664).GetString());
  return title;
}

CString CWndTrackYouliang::GetLabel(int k) {
  CString label;
  label.Format(L"%d", (kGridLines - k) * GetScaleUnit());
  return label;
}

int CWndTrackYouliang::GetBarHeight(const _VehicleTrack_S& point, const Frame& frame) {
  const int unit = GetScaleUnit();
  if (unit == 0) return 0;
  // Ten steps of unit, in hundredths, fill the frame: with unit 18, fuel 16000 takes 160 of 180
  // pixels. The first product is 64-bit because it can pass an int.
  return static_cast<int>(static_cast<int64_t>(frame.yB - frame.yT) * TrackFuel(point) / (unit * 1000));
}

uint32_t CWndTrackYouliang::GetBarValue(const _VehicleTrack_S& point) { return TrackFuel(point); }

CString CWndTrackYouliang::GetPointText(int index) {
  CAutoLock guard(&m_lock);
  const _VehicleTrack_S* point = PointAt(index);
  if (point == nullptr) return CString();
  const uint32_t fuel = TrackFuel(*point);
  CString text;
  // Hundredths again: 12345 is shown as 123.45 and 5 as 0.05.
  text.Format(L"%s %u.%02u%s", PointTimeText(*point).GetString(), fuel / 100, fuel % 100, LangText(39664).GetString());
  return text;
}
