/*
 * Draws the title bar of a video cell: the cell's number at the left and a centred text with the
 * title, recording time or alarm countdown, and flow rate. The setters store their value and
 * invalidate the window, and a timer does the same while the flow rate is shown. OnPaint then puts
 * everything together anew through DrawTitle, which asks TextColor and BuildSecondText. These read
 * the cell, its live player and the recording and receiving managers at that moment, so the
 * figures are as fresh as the last paint.
 */
#include "PVTitleWnd.h"

#include "CellWindows.h"
#include "DlgSkinPane.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneView.h"
#include "GlobalFont.h"
#include "PVDataRecord.h"
#include "PVDataRecv.h"
#include "PVFrameWnd.h"
#include "PVRealPlay.h"
#include "PVViewWnd.h"
#include "TimeHelpers.h"
#include "UIManager.h"
#include "VideoDataRecv.h"
#include "VideoRecord.h"
#include "strell.h"

namespace {

constexpr COLORREF kTitleWhite = RGB(255, 255, 255);
constexpr COLORREF kTitleGrey = RGB(51, 51, 51);
constexpr COLORREF kTitleBlack = RGB(0, 0, 0);
constexpr COLORREF kTitleRed = RGB(255, 0, 0);

// The manager's lock is held over both the lookup and the use of the receiver, so the handle is
// not queried outside it. Without a receiver or a handle the rate is 0.
int FlowRateOf(CPVRealPlay* player) {
  int rate = 0;
  CVideoDataRecv* manager = CVideoDataRecv::GetInstance();
  CAutoLock guard(manager->GetLock());
  CPVDataRecv* recv = manager->FindRecv(player->GetDevId(), player->GetChannelNo(), player->GetStreamType());
  if (recv != nullptr && recv->GetHandle() != 0) STRELL_GetFlowRate(recv->GetHandle(), &rate);
  return rate;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPVTitleWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CPVTitleWnd::Create(CWnd* parent, UINT id, CPVFrameWnd* cell) {
  m_pCell = cell;
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"", WS_CHILD | WS_VISIBLE,
                      CRect(0, 0, 0, 0), parent, id);
}

void CPVTitleWnd::SetNumberLabel(const CString& text) {
  m_strNumber = text;
  // A text set before the window exists is just kept, and the first paint shows it.
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CPVTitleWnd::SetTitleText(const CString& text) {
  m_strTitle = text;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Before the window exists only the flag is stored and no timer starts, so the regular refresh
// needs a call after creation.
void CPVTitleWnd::SetFlowDisplay(bool on) {
  m_bFlowDisplay = on ? 1 : 0;
  if (!GetSafeHwnd()) return;
  if (on) {
    SetTimer(TIMER_FLOW, kFlowPeriodMs, nullptr);
  } else {
    KillTimer(TIMER_FLOW);
  }
  Invalidate(FALSE);
}

// The form grows with the length: 45 gives (45 s), 125 gives (02:05) and 3725 gives (01:02:05).
CString CPVTitleWnd::FormatRecordTime(int seconds) {
  CString text;
  if (seconds < 60) {
    text.Format(L"(%d s)", seconds);
  } else if (seconds < 3600) {
    text.Format(L"(%02d:%02d)", seconds / 60, seconds % 60);
  } else {
    text.Format(L"(%02d:%02d:%02d)", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  return text;
}

// The order of the tests decides. Without a recording only the UI style counts; with one, an alarm
// mark wins over an empty cell, and red is left for a recording in an unmarked cell that is not
// empty.
COLORREF CPVTitleWnd::TextColor() const {
  CPVRealPlay* player = m_pCell->GetLivePlayer();
  const bool recording =
      player != nullptr && CVideoRecord::GetInstance()->IsRecording(player->GetDevId(), player->GetChannelNo());
  const bool styleOne = CConfigSelvoINI::GetInstance()->GetUIStyle() == 1;
  if (!recording) return styleOne ? kTitleWhite : kTitleGrey;
  if (m_pCell->IsAlarmMark()) return kTitleWhite;
  if (m_pCell->GetMode() == CELL_MODE_EMPTY) return styleOne ? kTitleWhite : kTitleBlack;
  return kTitleRed;
}

CString CPVTitleWnd::BuildSecondText() {
  CString text = m_strTitle;
  CPVRealPlay* player = m_pCell->GetLivePlayer();
  if (m_pCell->IsBusy() && player != nullptr) {
    // A marked cell counts its alarm time down, while an unmarked one shows how long the recording
    // has run.
    if (!m_pCell->IsAlarmMark()) {
      CPVDataRecord* record = CVideoRecord::GetInstance()->FindRecord(player->GetDevId(), player->GetChannelNo());
      if (record != nullptr) text += FormatRecordTime(record->GetRecordSeconds());
    } else if (m_pCell->GetAlarmSeconds() != 0) {
      // The unsigned difference stays right when the tick count wraps. With 30 alarm seconds and
      // 12500 ms passed it gives 12, so the title shows (18 s); once the time is over it stays at
      // 0.
      const DWORD passed = (GetTickCount() - player->GetOpenTick()) / 1000;
      CString left;
      left.Format(L"(%d s)", std::max(0, m_pCell->GetAlarmSeconds() - static_cast<int>(passed)));
      text += left;
    }
  }
  if (m_bFlowDisplay) {
    // The receiver is asked only for a live cell with a player; otherwise the rate is shown as 0.
    const int rate = m_pCell->GetMode() == CELL_MODE_LIVE && player != nullptr ? FlowRateOf(player) : 0;
    CString flow;
    flow.Format(L" - %d KB/S", rate);
    text += flow;
    if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) {
      m_nFlowTotalKB += rate;
      // The total is kept in KB and shown in MB, so 1536 reads as 1.50.
      flow.Format(L" (%.2fMB\xFF09", static_cast<double>(static_cast<float>(m_nFlowTotalKB) / 1024.0f));
      text += flow;
    }
  }
  return text;
}

// The paint covers the background itself, so erasing first would only add flicker.
BOOL CPVTitleWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CPVTitleWnd::OnPaint() {
  if (m_pCell == nullptr) {
    // Constructing the paint DC validates the window; without it Windows would go on sending
    // WM_PAINT.
    CPaintDC dc(this);
    return;
  }
  PaintThroughMemory(this, CSize(), [this](CDC* memory, const CRect& client) { DrawTitle(memory, client); });
}

void CPVTitleWnd::DrawTitle(CDC* memory, const CRect& client) {
  CGlobalFont& fonts = CGlobalFont::Instance();
  // The fonts belong to CGlobalFont, so the old one is selected back at the end and none stays
  // tied to the memory DC.
  HGDIOBJ oldFont = ::SelectObject(memory->GetSafeHdc(), m_bCompact ? fonts.GetSmallFont() : fonts.GetNormalFont());
  const BOOL selected = m_pCell->GetView() != nullptr && m_pCell->GetView()->IsSelected();
  CUIManager::Instance().DrawPVTitleWndBk(memory, this, selected, m_pCell->IsAlarmMark());
  if (CConfigSelvoINI::GetInstance()->IsShowViewTitle() == 1) {
    CRect text(client.left, client.top, client.right - 1, client.bottom - 1);
    memory->SetBkMode(TRANSPARENT);
    memory->SetTextColor(TextColor());
    CRect number = text;
    number.left += m_bCompact ? 4 : 6;
    memory->DrawText(m_strNumber, &number, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    const CSize numberSize = memory->GetTextExtent(m_strNumber);
    const CString second = BuildSecondText();
    const int start = number.left + numberSize.cx + (m_bCompact ? 2 : 4);
    // The right edge moves in as far as the start moved, which keeps the text centred on the whole
    // bar: with a bar of 0 to 200 and a start at 40 the rectangle is 40 to 160.
    CRect secondRect(start, text.top, text.right - (start - text.left), text.bottom);
    const CSize secondSize = memory->GetTextExtent(second);
    // A text too wide for that begins right after the number and runs on to the right, so its end
    // is cut and not its beginning: 150 wide takes 40 to 190.
    if (secondRect.Width() < secondSize.cx) secondRect.right = secondRect.left + secondSize.cx;
    memory->DrawText(second, &secondRect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  ::SelectObject(memory->GetSafeHdc(), oldFont);
}

void CPVTitleWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // The region reaches 5 below the window, which puts the lower rounding out of sight: the top
  // corners are round and the bottom ones square.
  HRGN region = ::CreateRoundRectRgn(1, 1, cx, cy + 5, 5, 5);
  // Windows owns the region after this call, so it must not be deleted here.
  SetWindowRgn(region, TRUE);
}

void CPVTitleWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_FLOW) {
    Invalidate(FALSE);
    return;
  }
  CWnd::OnTimer(nIDEvent);
}

void CPVTitleWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  CellClicked(m_pCell);
}

void CPVTitleWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnRButtonDown(nFlags, point);
  CellRightClicked(m_pCell);
}

void CPVTitleWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDblClk(nFlags, point);
  CellDoubleClicked(m_pCell);
}

BOOL CPVTitleWnd::PreTranslateMessage(MSG* pMsg) {
  // FALSE means not handled here, so these messages skip the base class and go on to the parent
  // windows and normal dispatch.
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CWnd::PreTranslateMessage(pMsg);
}
