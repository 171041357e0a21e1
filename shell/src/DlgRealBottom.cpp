/*
 * Draws the bar with the run time, the alarm count and the fleet totals, and opens a statistics
 * window when one of the last two is clicked. A timer starts a count on a worker thread, which
 * posts its result to OnCounts, and only then is the timer set again, so counts don't overlap.
 * DrawBk stores the rectangles it draws in, and the mouse handlers use them for hit testing. After
 * SetFleetCounts is first called, the online and total numbers come from there instead of from the
 * worker.
 */
#include "DlgRealBottom.h"

#include <algorithm>
#include <array>
#include <memory>

#include "ChromeGeometry.h"
#include "ConfigSelvoINI.h"
#include "DlgDevCostsTotal.h"
#include "GlobalFont.h"
#include "ITask.h"
#include "Language.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "jobhive.h"

namespace {

constexpr int kPartGap = 5;
constexpr int kRightMargin = 15;
constexpr COLORREF kAlarmColor = 0x0000FF;
constexpr UINT kMeasureFlags = DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_VCENTER;
constexpr UINT kDrawFlags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
// Device types 1, 2, 3 and above 4, whose service has expired.
constexpr int kExpiredStateMask = 0x11;
constexpr int kExpiredTypeMask = 0x111;
constexpr int kExpiredFeeMask = 0x100;
// Every vehicle, for the statistics window.
constexpr int kEveryState = 0x11, kEveryType = 0x1111, kEveryFee = 0x111;
constexpr int kAlarmTab = 5;
constexpr int kTotalsTab = 0;
constexpr int kCaptionTextId = 11003;

// All, online, offline too long, alarms, and expired service.
using Counts = std::array<int, 5>;

// Copies the matching vehicles into a temporary map just to take its size.
int ExpiredServiceCount() {
  CVMgrVehicle::VehicleMap expired;
  CVMgrVehicle::GetInstance()->CopyFiltered(expired, kExpiredStateMask, kExpiredTypeMask, kExpiredFeeMask);
  return static_cast<int>(expired.size());
}

}  // namespace

// Counts the fleet on a worker thread and posts the totals to the bar's
// window; it holds the handle, not the object, so a bar gone meanwhile only
// makes the post fail.
class CDlgRealBottom::CountTask : public ITask {
 public:
  explicit CountTask(HWND target) : m_hTarget(target) {}
  void Run() override {
    auto counts = std::make_unique<Counts>();
    // The slots follow the order of Counts: all, online, offline too long and alarms, with expired
    // service filled in after them.
    CVMgrVehicle::GetInstance()->GetStatistics(&(*counts)[0], &(*counts)[1], &(*counts)[2], &(*counts)[3], 1);
    (*counts)[4] = ExpiredServiceCount();
    // A successful post passes the array to OnCounts, so it is released here; after a failed post
    // the unique_ptr still owns it and frees it.
    if (::PostMessageW(m_hTarget, WM_STATUSBAR_COUNTS, reinterpret_cast<WPARAM>(counts.get()), 0)) counts.release();
  }

 private:
  HWND m_hTarget;
};

BEGIN_MESSAGE_MAP(CDlgRealBottom, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_STATUSBAR_COUNTS, OnCounts)
END_MESSAGE_MAP()

CDlgRealBottom::CDlgRealBottom(CWnd* pParent) : CDlgSkinPane(IDD, pParent), m_ullStartTick(GetTickCount64()) {}

CDlgRealBottom::~CDlgRealBottom() = default;

BOOL CDlgRealBottom::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  SetTimer(TIMER_REPAINT, kRepaintMs, nullptr);
  SetTimer(TIMER_COUNT, kCountMs, nullptr);
  return TRUE;
}

void CDlgRealBottom::OnDestroy() {
  CDlgSkinPane::OnDestroy();
  // The statistics window is not a child of the bar, so it doesn't go away with it and has to be
  // destroyed here before its object.
  if (m_pDevCostsTotal && m_pDevCostsTotal->GetSafeHwnd()) m_pDevCostsTotal->DestroyWindow();
  m_pDevCostsTotal.reset();
  KillTimer(TIMER_REPAINT);
}

// The alarm count opens the statistics on the alarm tab, the totals on the
// first; both with the online vehicles.
void CDlgRealBottom::OnLButtonUp(UINT nFlags, CPoint point) {
  // Relies on the rectangles of the last paint, so the clickable areas move along with the texts.
  const bool alarm = m_rcAlarm.PtInRect(point) != FALSE;
  if (!alarm && !m_rcTotals.PtInRect(point)) {
    CDlgSkinPane::OnLButtonUp(nFlags, point);
    return;
  }
  CVMgrVehicle::VehicleMap every;
  CVMgrVehicle::GetInstance()->CopyFiltered(every, kEveryState, kEveryType, kEveryFee);
  std::map<std::string, CVehicleBase*> online;
  // The new map borrows the vehicle pointers; only vehicles online at the moment of the click are
  // passed on.
  for (const auto& [idno, vehicle] : every) {
    if (vehicle != nullptr && vehicle->IsOnline()) online.emplace(idno, vehicle);
  }
  ShowDevCostsTotal(alarm ? kAlarmTab : kTotalsTab, online, LangText(kCaptionTextId));
}

BOOL CDlgRealBottom::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  // The cursor position is in screen coordinates and must be converted before it is compared with
  // the bar's rectangles.
  ScreenToClient(&point);
  if (m_rcAlarm.PtInRect(point) || m_rcTotals.PtInRect(point)) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
  }
  return CDlgSkinPane::OnSetCursor(pWnd, nHitTest, message);
}

void CDlgRealBottom::ShowDevCostsTotal(int tab, const std::map<std::string, CVehicleBase*>& vehicles,
                                       const CString& caption) {
  // Created on first use and kept hidden until it is filled. Later calls reuse the same window
  // with new contents.
  if (!m_pDevCostsTotal) {
    m_pDevCostsTotal = std::make_unique<CDlgDevCostsTotal>();
    m_pDevCostsTotal->Create(CDlgDevCostsTotal::IDD, nullptr);
    m_pDevCostsTotal->ShowWindow(SW_HIDE);
  }
  // No tab named: the one shown last, or the first; a window on no tab would list nothing.
  if (tab < 0) tab = std::max(0, m_pDevCostsTotal->m_nCurTab);
  m_pDevCostsTotal->m_nCurTab = tab;
  // The tab, vehicles and caption are in place before SelectTab, so the tab is selected with the
  // new data already set.
  m_pDevCostsTotal->m_mapVehicles = vehicles;
  m_pDevCostsTotal->SetCaptionName(caption);
  m_pDevCostsTotal->SelectTab(tab, TRUE);
  // Centred only when it was hidden, so a window already open stays where the user put it.
  if (!m_pDevCostsTotal->IsWindowVisible()) {
    m_pDevCostsTotal->CenterWindow();
    m_pDevCostsTotal->ShowWindow(SW_SHOW);
  }
}

void CDlgRealBottom::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  m_rcText.SetRect(0, 0, cx, cy);
}

void CDlgRealBottom::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case TIMER_REPAINT:
      // The regular repaint is what makes the run time advance on screen.
      InvalidateRect(&m_rcText, TRUE);
      break;
    case TIMER_COUNT:
      // Makes the timer fire once per count. OnCounts sets it again when the result arrives, or
      // StartCount does if the task is refused.
      KillTimer(TIMER_COUNT);
      StartCount();
      break;
    default:
      CDlgSkinPane::OnTimer(nIDEvent);
      break;
  }
}

// A refused task is freed and the count tried again at the next period, so
// the totals do not stop for good.
void CDlgRealBottom::StartCount() {
  auto* task = new CountTask(GetSafeHwnd());
  // A result of 0 means the task was accepted and is no longer ours to delete.
  if (JOBHIVE_AddWorkThreadTask(task, 127) != 0) return;
  delete task;
  SetTimer(TIMER_COUNT, kCountMs, nullptr);
}

LRESULT CDlgRealBottom::OnCounts(WPARAM wParam, LPARAM) {
  // Takes over the array released by the worker, so it is freed on every way out.
  std::unique_ptr<Counts> counts(reinterpret_cast<Counts*>(wParam));
  if (!counts) return 0;
  // Once SetFleetCounts has supplied online and total, the worker's values for these two are
  // ignored, while its other three are still used.
  if (!m_bFleetCounted) {
    m_nAll = (*counts)[0];
    m_nOnline = (*counts)[1];
  }
  m_nOfflineTooLong = (*counts)[2];
  m_nAlarm = (*counts)[3];
  m_nExpired = (*counts)[4];
  SetTimer(TIMER_COUNT, kCountMs, nullptr);
  Invalidate();
  return 0;
}

void CDlgRealBottom::SetFleetCounts(int online, int all) {
  // Set before the comparison, so that even unchanged numbers switch the source from the worker to
  // the caller.
  m_bFleetCounted = TRUE;
  if (online == m_nOnline && all == m_nAll) return;
  m_nOnline = online;
  m_nAll = all;
  Invalidate();
}

void CDlgRealBottom::SetServerLost(BOOL lost, UINT reasonText) {
  m_bServerLost = lost;
  m_nLostText = reasonText;
  Invalidate();
}

CString CDlgRealBottom::GetRunTimeText() const {
  // While the server is lost, the reason takes the place of the run time, and DrawBk shows it in
  // the alarm colour.
  if (m_bServerLost) return LangText(m_nLostText);
  return FormatRunTime(LangText(39060), GetTickCount64() - m_ullStartTick);
}

CString CDlgRealBottom::GetAlarmText() const {
  CString text;
  // The leading spaces are measured and drawn with the text, so they belong to its clickable area.
  text.Format(L"    %s:%d", LangText(39061).GetString(), m_nAlarm);
  return text;
}

CString CDlgRealBottom::GetTotalsText() const {
  CString text;
  text.Format(L"    %s:%d / %s:%d / %s:%d / %s:%d", LangText(39065).GetString(), m_nOnline,
              LangText(39063).GetString(), m_nOfflineTooLong, LangText(10082).GetString(), m_nExpired,
              LangText(39066).GetString(), m_nAll);
  text += FormatRate(LangText(39062), m_nOnline, m_nAll, true);
  text += FormatRate(LangText(39064), m_nOfflineTooLong, m_nAll, false);
  return text;
}

void CDlgRealBottom::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawBottomBarBk(pDC, client);
  pDC->SetBkMode(TRANSPARENT);
  HGDIOBJ oldFont = pDC->SelectObject(CGlobalFont::Instance().GetNormalFont());
  // Style 1 uses white text, other styles black.
  const COLORREF textColor = CConfigSelvoINI::GetInstance()->GetUIStyle() == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  const CString texts[] = {GetRunTimeText(), GetAlarmText(), GetTotalsText()};
  int widths[3] = {};
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    // DT_CALCRECT changes the rectangle it is given, so each text is measured on a copy of
    // m_rcText.
    CRect measured = m_rcText;
    pDC->DrawText(texts[i], &measured, kMeasureFlags);
    widths[i] = measured.Width();
    total += widths[i];
  }
  // Centred when the texts alone fit. The gaps between them come on top, so
  // a line that only just fits moves left as far as the bar allows rather
  // than run past the right edge.
  int x = m_rcText.right - total - kRightMargin;
  // On a bar 1000 wide, texts of 1100 keep the start -115 set above. With the two gaps of 5 they
  // end at 995, so the overflow is cut off on the left and the totals stay visible.
  if (total < m_rcText.Width()) {
    const int centred = m_rcText.left + (m_rcText.Width() - total) / 2;
    // On a bar 1000 wide, texts of 600 start at min(200, 390) = 200. Texts of 990 would be centred
    // at 5, but the two gaps leave room only from 0, so they start at 0.
    x = std::max<int>(m_rcText.left, std::min<int>(centred, m_rcText.right - total - 2 * kPartGap));
  }
  m_rcRunTime = DrawPart(pDC, texts[0], x, widths[0], m_bServerLost ? kAlarmColor : textColor);
  x += widths[0] + kPartGap;
  m_rcAlarm = DrawPart(pDC, texts[1], x, widths[1], kAlarmColor);
  x += widths[1] + kPartGap;
  m_rcTotals = DrawPart(pDC, texts[2], x, widths[2], textColor);
  // The bar's font is shared, so the old one is put back before the device context is handed back.
  pDC->SelectObject(oldFont);
}

// Returns the box it drew in, which makes the drawn area and the hit area the same.
CRect CDlgRealBottom::DrawPart(CDC* pDC, const CString& text, int x, int width, COLORREF color) {
  CRect box(x, m_rcText.top, x + width, m_rcText.bottom);
  pDC->SetTextColor(color);
  pDC->DrawText(text, &box, kDrawFlags);
  return box;
}
