/*
 * Runs one preview tab: a toolbar, a square grid of up to 100 video cells, and the commands that
 * open, stop, select and arrange them. All cells are created once in OnInitDialog(); layouts and
 * pages merely decide which of them are visible, and RecalcLayout() brings the screen in line with
 * that state. The layout mode, page start, selected cell, single-cell flag and detached flag
 * belong together, so code that changes one keeps the selection on the visible page and lays out
 * again. Video itself is handled by the live or polling player in each cell, and a cell counts as
 * free when it is not busy. Buttons and menus come in through OnCommand(), and PTZ answers return
 * as posted messages.
 */
#include "DlgPaneView.h"

#include <algorithm>

#include <mmsystem.h>

#include "CodeText.h"
#include "ConfigSelvoINI.h"
#include "CxButton.h"
#include "DevActionInfo.h"
#include "DevBase.h"
#include "DlgDBSoundControl.h"
#include "DlgPanePreview.h"
#include "DlgVoIP.h"
#include "DlgWaiting.h"
#include "GpsRecords.h"
#include "HotKeyList.h"
#include "LayoutMgr.h"
#include "LogWriter.h"
#include "MenuManager.h"
#include "MgrChannelGroup.h"
#include "MsgTip.h"
#include "PluginAlarmEntity.h"
#include "PluginAlarmMgr.h"
#include "PVFrameWnd.h"
#include "PVPolling.h"
#include "PVRealPlay.h"
#include "PVTitleWnd.h"
#include "PVViewWnd.h"
#include "TrakonDlg.h"
#include "UIManager.h"
#include "UserPrivilegeManger.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "Language.h"
#include "VoiceMonitor.h"
#include "WaitCursor.h"
#include "wirox.h"

namespace {

// Bit of the link settings that asks for the view to close by itself after a number of seconds.
constexpr uint8_t kLinkCloseAfterSeconds = 0x20;
constexpr int kLinkageRotation = 4;
// The alarm plug-in is given the part of the alarm record that begins at this byte, not the
// record's start.
constexpr size_t kAlarmInfoOffset = 32;
constexpr int kAlarmTextChars = 260;
constexpr int kPicturePreviewTag = 3;
constexpr int kNoSpeakerText = 25053;

// The toolbar of a preview tab, in placing order: id, width, advance, the
// tooltip's text and the pictures (normal, lit) of the theme folder.
struct ToolSpec {
  // Width is the size of the button, advance the distance to the start of the next one. An advance
  // one larger than the width leaves a one pixel gap.
  UINT id;
  int width;
  int advance;
  int textId;
  const wchar_t* normal;
  const wchar_t* lit;
};
constexpr ToolSpec kLayoutTools[] = {
    {CDlgPaneView::IDC_MODE_1, 20, 21, 16024, L"dlg_pane_view_1.jpg", L"dlg_pane_view_over_1.jpg"},
    {CDlgPaneView::IDC_MODE_2, 20, 21, 16140, L"dlg_pane_view_2.jpg", L"dlg_pane_view_over_2.jpg"},
    {CDlgPaneView::IDC_MODE_4, 20, 21, 16025, L"dlg_pane_view_4.jpg", L"dlg_pane_view_over_4.jpg"},
    {CDlgPaneView::IDC_MODE_6, 20, 21, 16082, L"dlg_pane_view_6.jpg", L"dlg_pane_view_over_6.jpg"},
    {CDlgPaneView::IDC_MODE_8, 20, 21, 16083, L"dlg_pane_view_8.jpg", L"dlg_pane_view_over_8.jpg"},
    {CDlgPaneView::IDC_MODE_9, 20, 21, 16026, L"dlg_pane_view_9.jpg", L"dlg_pane_view_over_9.jpg"},
    {CDlgPaneView::IDC_MODE_16, 20, 21, 16027, L"dlg_pane_view_16.jpg", L"dlg_pane_view_over_16.jpg"},
    {CDlgPaneView::IDC_MODE_36, 20, 21, 16122, L"dlg_pane_view_36.jpg", L"dlg_pane_view_over_36.jpg"},
    {CDlgPaneView::IDC_MODE_64, 20, 21, 16123, L"dlg_pane_view_64.jpg", L"dlg_pane_view_over_64.jpg"},
    {CDlgPaneView::IDC_MODE_100, 20, 21, 82304, L"dlg_pane_view_100.jpg", L"dlg_pane_view_over_100.jpg"},
};
// Capture, Start and Stop advance by exactly their width, so the narrow arrow button that follows
// each sits flush against it.
constexpr ToolSpec kRightTools[] = {
    {CDlgPaneView::IDC_PAGE_UP, 20, 21, 16059, L"dlg_pane_view_page_up.jpg", L"dlg_pane_view_page_up_over.jpg"},
    {CDlgPaneView::IDC_PAGE_DOWN, 20, 21, 16060, L"dlg_pane_view_page_down.jpg", L"dlg_pane_view_page_down_over.jpg"},
    {CDlgPaneView::IDC_SIZE, 40, 41, 39005, L"dlg_pane_view_size.jpg", L"dlg_pane_view_size_over.jpg"},
    {CDlgPaneView::IDC_PLAY_MODE, 40, 41, 39006, L"dlg_pane_view_mode.jpg", L"dlg_pane_view_mode_over.jpg"},
    {CDlgPaneView::IDC_CAPTURE, 23, 23, 10016, L"dlg_pane_capture.jpg", L"dlg_pane_view_capture_over.jpg"},
    {CDlgPaneView::IDC_CAPTURE_MENU, 17, 18, 10016, L"dlg_pane_view_drop.jpg", L"dlg_pane_view_drop_over.jpg"},
    {CDlgPaneView::IDC_SOUND, 21, 21, 26016, L"dlg_pane_view_sound_close.jpg", L"dlg_pane_view_sound_close_over.jpg"},
    {CDlgPaneView::IDC_START, 23, 23, 33104, L"dlg_pane_view_start.jpg", L"dlg_pane_view_start_over.jpg"},
    {CDlgPaneView::IDC_START_MENU, 17, 18, 33104, L"dlg_pane_view_drop.jpg", L"dlg_pane_view_drop_over.jpg"},
    {CDlgPaneView::IDC_STOP, 23, 23, 33105, L"dlg_pane_view_stop.jpg", L"dlg_pane_view_stop_over.jpg"},
    {CDlgPaneView::IDC_STOP_MENU, 17, 18, 33105, L"dlg_pane_view_drop.jpg", L"dlg_pane_view_drop_over.jpg"},
    {CDlgPaneView::IDC_FULL_SCREEN, 20, 20, 69302, L"dlg_pane_full_screen.jpg", L"dlg_pane_full_screen_over.jpg"},
};

void SetToolImages(CCxButton* button, const wchar_t* normal, const wchar_t* lit) {
  const CString folder = CUIManager::Instance().GetThemeFolder();
  button->SetImages(folder + normal, folder + lit);
}

// Gives the layout mode of a toolbar button. Modes 1 to 10 are the side of a square grid, so the
// 9-cell button gives 3; 11, 12 and 13 are the 6, 8 and 2 cell layouts. 0 means the id is not a
// layout button, and callers use it as that test.
int ModeOfButton(UINT id) {
  switch (id) {
    case CDlgPaneView::IDC_MODE_1: return 1;
    case CDlgPaneView::IDC_MODE_2: return 13;
    case CDlgPaneView::IDC_MODE_4: return 2;
    case CDlgPaneView::IDC_MODE_6: return 11;
    case CDlgPaneView::IDC_MODE_8: return 12;
    case CDlgPaneView::IDC_MODE_9: return 3;
    case CDlgPaneView::IDC_MODE_16: return 4;
    case CDlgPaneView::IDC_MODE_36: return 6;
    case CDlgPaneView::IDC_MODE_64: return 8;
    case CDlgPaneView::IDC_MODE_100: return 10;
    default: return 0;
  }
}

// Layout commands of menus elsewhere: the mode, saved nowhere.
int ModeOfLayoutCommand(UINT id) {
  switch (id) {
    case 32838: return 1;
    case 32839: return 2;
    case 32840: return 3;
    case 32835: return 4;
    case 32947: return 11;
    case 32948: return 12;
    case 33288: return 13;
    default: return 0;
  }
}

// Command ids that the menus send to OnCommand(). The preview window posts 32933 as a bare number,
// so that value has to match there. 32004 and 32005 also appear as menu resources in
// MenuOfToolButton(), which does not clash because resources and commands are separate.
enum : UINT {
  ID_PANE_MODE_REALTIME = 32913,
  ID_PANE_MODE_FLUENT = 32914,
  ID_PANE_RATIO_FILL = 32910,
  ID_PANE_RATIO_16_9 = 32911,
  ID_PANE_RATIO_4_3 = 32912,
  ID_PANE_DEV_SNAPSHOT = 32798,
  ID_PANE_CAPTURE = 32820,
  ID_PANE_TALK = 32902,
  ID_PANE_FORGET_ONE = 32842,
  ID_PANE_FORGET_ALL = 32843,
  ID_PANE_PAGE_BACK = 32894,
  ID_PANE_PAGE_FORWARD = 32895,
  ID_PANE_RESUME_ALL = 32933,
  ID_PANE_STOP_ALL = 32934,
  ID_PANE_STOP_ONE = 32935,
  ID_PANE_RESUME_ONE = 32936,
  ID_PANE_RESUME_OTHER = 32004,
  ID_PANE_STOP_OTHER = 32005,
};

// The menu resource of each drop-down button.
UINT MenuOfToolButton(UINT id) {
  // A result of 0 also serves as the answer that a button has no menu.
  switch (id) {
    case CDlgPaneView::IDC_PLAY_MODE: return 32001;
    case CDlgPaneView::IDC_SIZE: return 32002;
    case CDlgPaneView::IDC_CAPTURE_MENU: return 32003;
    case CDlgPaneView::IDC_START_MENU: return 32004;
    case CDlgPaneView::IDC_STOP_MENU: return 32005;
    default: return 0;
  }
}

constexpr int kRightVideo = 621;
constexpr int kRightAudio = 622;
constexpr int kRightDevSnapshot = 625;
constexpr DWORD kAllCellsWaitMs = 100000;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPaneView, CDlgSkinPane)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_VIEW_PTZ_REPLY, OnPtzReply)
ON_MESSAGE(WM_VIEW_SET_VOLUME, OnSetVolume)
END_MESSAGE_MAP()

CDlgPaneView::CDlgPaneView(CWnd* pParent) : CDlgSkinPane(IDD, pParent) {
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  const int n = std::clamp(config->GetShowBestViewNum(), 1, 10);
  const int saved = config->GetLayoutViewMode();
  // A saved grid larger than the tab's own is cut down: with n = 4 a saved 6 becomes 4, while the
  // special layouts 11 to 13 are kept.
  m_nLayoutMode = saved >= 11 && saved <= 13 ? saved : (saved >= n ? n : saved);
  // Sides 5, 7 and 9 have no layout, nor has 0. With n = 5 and a saved 5 the mode becomes 3; with
  // n = 2 and a saved 0 it becomes 2.
  if (PageSize(m_nLayoutMode) == 0) m_nLayoutMode = std::min(n, 3);
}

// The cells and buttons go with the pane's window; their objects go here.
CDlgPaneView::~CDlgPaneView() {
  for (CPVFrameWnd* cell : m_cells) delete cell;
  for (int i = 0; i < m_nToolButtons; ++i) delete m_toolButtons[static_cast<size_t>(i)];
}

// Number of cells a mode shows at once, or 0 for a mode that has no layout.
int CDlgPaneView::PageSize(int mode) {
  switch (mode) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 10: return mode * mode;
    case 11: return 6;
    case 12: return 8;
    case 13: return 2;
    default: return 0;
  }
}

// Gives null for an index outside the tab, including the -1 that FindFreeCell() returns when
// nothing is free.
CPVFrameWnd* CDlgPaneView::GetCell(int index) const {
  return index >= 0 && index < static_cast<int>(m_nCount) ? m_cells[static_cast<size_t>(index)] : nullptr;
}

BOOL CDlgPaneView::OnInitDialog() {
  CDlgSkinPane::OnInitDialog();
  m_nCellGap = CUIManager::Instance().GetVideoIntervalSize();
  const int n = std::clamp(CConfigSelvoINI::GetInstance()->GetShowBestViewNum(), 1, 10);
  // The tab gets its full number of cells whatever the layout: n = 4 makes 16, even if four are on
  // screen.
  m_nCount = static_cast<unsigned>(n * n);
  CreateToolbar();
  CreateCells();
  m_tip.AttachToDialog(this);
  if (m_nSelected >= static_cast<int>(m_nCount)) m_nSelected = 0;
  if (CCxButton* button = ButtonOfMode(m_nLayoutMode)) button->SetLatched(TRUE);
  UpdateSoundButton(CTrakonDlg::IsSoundOn());
  // Drives CheckCellTimers(), which lets cells close themselves when their time is up.
  SetTimer(TIMER_CELLS, kCellTimerMs, nullptr);
  SetupSnapshotHotKey(GetSafeHwnd());
  // The index does not change here, so this just draws the frame and sets the talk button. It
  // comes before the layout because a single-cell layout shows the selected cell.
  SelectCell(m_nSelected);
  RecalcLayout();
  return TRUE;
}

void CDlgPaneView::CreateToolbar() {
  auto make = [this](const ToolSpec& spec) {
    auto* button = new CCxButton;
    // Created without WS_VISIBLE: PlaceToolbar() decides later which buttons appear. The array
    // keeps creation order, which is also the order from left to right.
    button->Create(LangText(spec.textId), WS_CHILD | BS_OWNERDRAW, CRect(0, 0, spec.width, 20), this, spec.id);
    SetToolImages(button, spec.normal, spec.lit);
    m_toolButtons[static_cast<size_t>(m_nToolButtons++)] = button;
    return button;
  };
  // Layout buttons are also filed by mode, so that SetLayoutMode() can find the one to latch or
  // release.
  for (const ToolSpec& spec : kLayoutTools) m_layoutButtons[static_cast<size_t>(ModeOfButton(spec.id))] = make(spec);
  for (const ToolSpec& spec : kRightTools) make(spec);
}

void CDlgPaneView::CreateCells() {
  for (unsigned i = 0; i < m_nCount; ++i) {
    auto* cell = new CPVFrameWnd(this);
    cell->SetIndex(static_cast<int>(i));
    cell->Create(this, 100 + i);
    // Cells start hidden and are shown by the layout that places them.
    cell->ShowWindow(SW_HIDE);
    CString number;
    number.Format(L"%d", i + 1);
    cell->GetTitle()->SetNumberLabel(number);
    cell->GetTitle()->SetTitleText(CString());
    m_cells[i] = cell;
    // Loads the channel this cell had last and shows it in the idle text. The cell index has to be
    // set before, as it was above.
    cell->GetLivePlayer()->LoadLastChannel();
    cell->RefreshIdleText();
  }
}

CCxButton* CDlgPaneView::ButtonOfMode(int mode) const {
  return mode >= 0 && mode < kModeSlots ? m_layoutButtons[static_cast<size_t>(mode)] : nullptr;
}

void CDlgPaneView::OnDestroy() {
  // Stopped before the base class takes the window down, so no tick arrives for cells that are
  // going.
  KillTimer(TIMER_CELLS);
  CDlgSkinPane::OnDestroy();
}

void CDlgPaneView::DrawBk(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  CUIManager::Instance().DrawPVFrameWndBk(pDC, this);
}

void CDlgPaneView::OnSize(UINT nType, int cx, int cy) {
  CDlgSkinPane::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CDlgPaneView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_CELLS) {
    CheckCellTimers();
    return;
  }
  CDlgSkinPane::OnTimer(nIDEvent);
}

BOOL CDlgPaneView::PreTranslateMessage(MSG* pMsg) {
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  m_tip.RelayEvent(pMsg);
  return CDlgSkinPane::PreTranslateMessage(pMsg);
}

// ---- Layout ----------------------------------------------------------------------------------

void CDlgPaneView::SetLayoutMode(int mode) {
  // Choosing the current mode again changes nothing, so the page and the single-cell view are kept
  // in that case.
  if (mode == m_nLayoutMode || m_nLayoutMode > 13) return;
  m_nPageStart = 0;
  if (CCxButton* old = ButtonOfMode(m_nLayoutMode)) old->SetLatched(FALSE);
  if (CCxButton* now = ButtonOfMode(mode)) now->SetLatched(TRUE);
  m_bSingleCell = false;
  m_nLayoutMode = mode;
  const int c = PageSize(mode);
  // The selection stays if it is on the new first page. With 16 cells and cell 5 selected, a
  // 9-cell layout keeps it, while a 4-cell layout selects cell 0.
  const bool kept = c >= static_cast<int>(m_nCount) || (m_nSelected >= 0 && m_nSelected < c);
  // Through SelectCell, so that the cell left behind loses its frame.
  SelectCell(kept ? m_nSelected : 0);
  RecalcLayout();
}

// Large layouts are offered only if the tab has enough cells: the 64-cell button needs n of at
// least 8. Detached, no layout button or full-screen button is shown. The sound button depends on
// the audio right and the other tools on the video right.
bool CDlgPaneView::ToolButtonShown(UINT id) const {
  CUserPrivilegeManger* rights = CUserPrivilegeManger::GetInstance();
  const int n = std::clamp(CConfigSelvoINI::GetInstance()->GetShowBestViewNum(), 1, 10);
  switch (id) {
    case IDC_MODE_36: return !m_bDetached && n >= 6;
    case IDC_MODE_64: return !m_bDetached && n >= 8;
    case IDC_MODE_100: return !m_bDetached && n >= 10;
    case IDC_SOUND: return rights->HasPrivilege(kRightAudio) != 0;
    case IDC_FULL_SCREEN: return !m_bDetached && rights->HasPrivilege(kRightVideo) != 0;
    default: return ModeOfButton(id) != 0 ? !m_bDetached : rights->HasPrivilege(kRightVideo) != 0;
  }
}

// Returns the height the toolbar row takes.
int CDlgPaneView::PlaceToolbar(HDWP& batch, const CRect& area) {
  const bool maximised = CLayoutMgr::GetInstance()->IsMainWndMax() != 0;
  // In a maximised main window or another kind of view the buttons still go through the loop,
  // because those visible before must be hidden.
  const bool row = m_nViewKind == VIEW_KIND_PREVIEW && !maximised;
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  int x = area.left + m_nCellGap;
  for (int i = 0; i < m_nToolButtons; ++i) {
    CCxButton* button = m_toolButtons[static_cast<size_t>(i)];
    const UINT id = static_cast<UINT>(button->GetDlgCtrlID());
    const ToolSpec* spec = nullptr;
    for (const ToolSpec& tool : kLayoutTools) spec = tool.id == id ? &tool : spec;
    for (const ToolSpec& tool : kRightTools) spec = tool.id == id ? &tool : spec;
    const bool shown = row && spec != nullptr && ToolButtonShown(id);
    if (!shown) {
      // DeferWindowPos() may return a different handle, so the result has to replace batch each
      // time; that is why it is passed by reference.
      batch = ::DeferWindowPos(batch, button->GetSafeHwnd(), nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW);
      continue;
    }
    // Detached, Start takes a pixel more.
    const int widen = m_bDetached && id == IDC_START ? 1 : 0;
    batch = ::DeferWindowPos(batch, button->GetSafeHwnd(), nullptr, x, area.top + 1, spec->width + widen,
                             kToolbarHeight - 3, flags | SWP_SHOWWINDOW);
    x += spec->advance + widen;
  }
  // Playback shows no buttons here but still keeps the strip free above its cells.
  if (m_nViewKind == VIEW_KIND_PLAYBACK) return kToolbarHeight;
  return row ? kToolbarHeight : 0;
}

// Applies the current state to the screen: toolbar first, then the cells in the height left over,
// moved in one batch to avoid flicker. Calling it again without a change is harmless.
void CDlgPaneView::RecalcLayout() {
  CPVFrameWnd* first = GetCell(0);
  // WM_SIZE can come before OnInitDialog() has created the cells.
  if (first == nullptr || !first->GetSafeHwnd()) return;
  // The number is a starting size for the batch; Windows enlarges it when more windows are added.
  HDWP batch = ::BeginDeferWindowPos(m_nToolButtons + GetPageSize());
  CRect area;
  GetClientRect(&area);
  area.DeflateRect(1, 1);
  area.top += PlaceToolbar(batch, area);
  LayoutCells(batch, area);
  ::EndDeferWindowPos(batch);
  for (unsigned i = 0; i < m_nCount; ++i) {
    // A cell arranges its title and picture from its own size, so this has to wait until the batch
    // has been carried out.
    if (m_cells[i]->IsWindowVisible()) m_cells[i]->RecalcLayout();
  }
  // Pictures the decoders drew where cells were before go with one repaint.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Detached wins over the single-cell view, which wins over the layout mode. Each way hides the
// cells it does not use and places the others.
void CDlgPaneView::LayoutCells(HDWP& batch, const CRect& area) {
  if (m_bDetached) {
    LayoutDetached(batch, area);
    return;
  }
  if (m_bSingleCell || m_nLayoutMode == 1) {
    for (unsigned i = 0; i < m_nCount; ++i) {
      if (static_cast<int>(i) != m_nSelected) m_cells[i]->ShowWindow(SW_HIDE);
    }
    if (CPVFrameWnd* cell = GetSelectedCell()) {
      cell->GetTitle()->SetCompact(false);
      PlaceCell(batch, cell, area.left, area.top, area.Width(), area.Height() - 1);
    }
    return;
  }
  // Hides cells that are off the page; the layout functions then show those on it.
  ShowPageCells(GetPageSize());
  switch (m_nLayoutMode) {
    // For square grids the mode number is both the columns and the rows.
    case 2: case 3: case 4: case 6: case 8: case 10: LayoutGrid(batch, area, m_nLayoutMode, m_nLayoutMode); break;
    case 13: LayoutGrid(batch, area, 2, 1); break;
    case 11: LayoutBigCell(batch, area, 3); break;
    case 12: LayoutBigCell(batch, area, 4); break;
    default: break;
  }
}

void CDlgPaneView::PlaceCell(HDWP& batch, CPVFrameWnd* cell, int x, int y, int cx, int cy) {
  // Narrow windows can make a size negative once the gaps are taken off, so it is held at zero.
  // The same call also shows the cell.
  batch = ::DeferWindowPos(batch, cell->GetSafeHwnd(), nullptr, x, y, std::max(0, cx), std::max(0, cy),
                           SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// A page may run past the last cell and continue at the first. With 16 cells, start 4 and size 4,
// cells 0 to 3 and 8 to 15 are hidden. With start 9 and size 9, the page is 9 to 15 plus 0 and 1,
// so cells 2 to 8 are hidden.
void CDlgPaneView::ShowPageCells(int pageSize) {
  const int count = static_cast<int>(m_nCount);
  const int end = m_nPageStart + pageSize;
  auto hide = [this](int from, int to) {
    for (int i = std::max(0, from); i < to; ++i) m_cells[static_cast<size_t>(i)]->ShowWindow(SW_HIDE);
  };
  if (end < count) {
    hide(0, m_nPageStart);
    hide(end, count);
  } else {
    hide(end - count, m_nPageStart);
  }
}

// Places a page row by row, with a full gap at the outer edges and half a gap on either side of an
// inner border. Two columns in 400 pixels with a gap of 4 run from 4 to 198 and from 202 to 396,
// which leaves 4 between them.
void CDlgPaneView::LayoutGrid(HDWP& batch, const CRect& area, int cols, int rows) {
  const int cw = area.Width() / cols, rh = area.Height() / rows, g = m_nCellGap;
  // An area smaller than the grid leaves no pixel per cell, so the cells keep their old places.
  if (cw == 0 || rh == 0) return;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      CPVFrameWnd* cell = m_cells[static_cast<size_t>(PageCell(cols * i + j))];
      const int left = area.left + cw * j + (j == 0 ? g : g / 2);
      const int right = area.left + cw * (j + 1) - (j == cols - 1 ? g : g / 2);
      const int top = area.top + rh * i + (i == 0 ? g : g / 2);
      const int bottom = area.top + rh * (i + 1) - (i == rows - 1 ? g : g / 2);
      // With 100 cells the titles switch to their compact form; smaller grids must switch it off
      // again after such a layout.
      cell->GetTitle()->SetCompact(cols * rows >= 100);
      cell->GetTitle()->Invalidate(FALSE);
      PlaceCell(batch, cell, left, top, right - left, bottom - top);
    }
  }
}

// One large cell covers n - 1 rows and columns, n - 1 small ones stand to its right and n lie
// along the bottom. That makes 2n cells: 6 for n = 3 and 8 for n = 4, the page sizes of modes 11
// and 12.
void CDlgPaneView::LayoutBigCell(HDWP& batch, const CRect& area, int n) {
  const int cw = area.Width() / n, rh = area.Height() / n, g = m_nCellGap;
  auto cellAt = [this](int k) { return m_cells[static_cast<size_t>(PageCell(k))]; };
  PlaceCell(batch, cellAt(0), area.left + g, area.top + g, cw * (n - 1) - g / 2 - g, rh * (n - 1) - 2 * g);
  for (int j = 0; j < n - 1; ++j) {
    const int x = area.left + cw * (n - 1) + g / 2;
    const int y = area.top + rh * j + (j == 0 ? g : g / 2);
    const int height = rh - (j == 0 ? g : g / 2) - (j == n - 2 ? g : g / 2);
    // The width is measured back from the right edge, so pixels lost in dividing by n end up in
    // this column.
    PlaceCell(batch, cellAt(1 + j), x, y, area.right - g - x, height);
  }
  for (int k = 0; k < n; ++k) {
    const int x = area.left + cw * k + (k == 0 ? g : g / 2);
    const int width = cw - (k == 0 ? g : g / 2) - (k == n - 1 ? g : g / 2);
    PlaceCell(batch, cellAt(n + k), x, area.bottom - rh, width, rh - g);
  }
}

// Stacks four cells from top to bottom in place of the chosen layout.
void CDlgPaneView::LayoutDetached(HDWP& batch, const CRect& area) {
  const int rowHeight = area.Height() / 4;
  for (unsigned i = 0; i < m_nCount; ++i) {
    // k is the cell's place counted from the page start, wrapping at the end. With 16 cells and
    // start 12, cell 13 gets 1 and is shown, while cell 3 gets 7 and is hidden.
    const int k = (static_cast<int>(i) - m_nPageStart + static_cast<int>(m_nCount)) % static_cast<int>(m_nCount);
    if (k >= 4) {
      m_cells[i]->ShowWindow(SW_HIDE);
      continue;
    }
    const int top = area.top + rowHeight * k;
    // The fourth cell reaches down to the edge: at a height of 402 the rows are 100 high and the
    // last gets 102.
    const int bottom = k == 3 ? area.bottom : top + rowHeight;
    PlaceCell(batch, m_cells[i], area.left, top, area.Width(), bottom - top);
  }
}

// ---- Pages and selection ---------------------------------------------------------------------

bool CDlgPaneView::CanTurnPage() const {
  // A page that holds the whole tab cannot be turned, but a single cell can still step to its
  // neighbour, and a detached pane through its groups of four.
  return m_bDetached || m_bSingleCell || GetPageSize() != static_cast<int>(m_nCount);
}

void CDlgPaneView::TurnPage(bool forward) {
  const int count = static_cast<int>(m_nCount);
  const int page = GetPageSize();
  auto movePage = [&] {
    // The start wraps by the number of cells and is not cut off at the end. With 16 cells and
    // pages of 9, forward goes from 0 to 9 and then to 2; backward from 0 gives 7.
    m_nPageStart += forward ? page : -page;
    if (m_nPageStart >= count) m_nPageStart -= count;
    if (m_nPageStart < 0) m_nPageStart += count;
  };
  if (m_bDetached) {
    m_nPageStart += forward ? 4 : -4;
    // Detached pages do not wrap part way: past the end they begin again at 0, and backward from 0
    // goes to the last four cells, 12 of 16.
    if (m_nPageStart >= count) m_nPageStart = 0;
    if (m_nPageStart < 0) m_nPageStart = count - 4;
  } else if (!m_bSingleCell) {
    movePage();
  } else {
    int target = m_nSelected + (forward ? 1 : -1);
    if (target >= count) target = 0;
    if (target < 0) target = count - 1;
    // In the single-cell view the page follows when the next cell lies outside it, so leaving that
    // view shows a page with the selected cell on it.
    if (!IsCellOnPage(target)) movePage();
    SelectCell(target);
  }
  EnsureSelectionOnPage();
  RecalcLayout();
}

bool CDlgPaneView::IsCellOnPage(int index) const {
  const int size = m_bDetached ? 4 : GetPageSize();
  if (size == 0 || m_nCount == 0) return false;
  // Adding the count before the remainder keeps the offset from going negative for cells ahead of
  // the start. With 16 cells, start 9 and size 9, cell 1 has offset 8 and is on the page, cell 2
  // has 9 and is not.
  const int offset = (index - m_nPageStart + static_cast<int>(m_nCount)) % static_cast<int>(m_nCount);
  return offset < size;
}

void CDlgPaneView::EnsureSelectionOnPage() {
  if (!IsCellOnPage(m_nSelected)) SelectCell(m_nPageStart);
}

int CDlgPaneView::GetVisibleCount() const {
  if (m_bDetached) return 4;
  return m_bSingleCell ? 1 : GetPageSize();
}

void CDlgPaneView::SetDetached(bool detached) {
  m_bDetached = detached;
  // Normal and detached pages have different sizes, so the old start means nothing in the new
  // form. UpdateLayoutButtons() below also does the new layout.
  m_nPageStart = 0;
  EnsureSelectionOnPage();
  UpdateLayoutButtons();
}

// Moves the selection frame and, if sound is on, the sound along with it. Calling it with the
// current index just renews the frame and the talk button and leaves the sound alone.
void CDlgPaneView::SelectCell(int index) {
  if (m_nSelected >= kMaxCells) return;
  if (index != m_nSelected) {
    CPVFrameWnd* old = GetCell(m_nSelected);
    CPVFrameWnd* now = GetCell(index);
    if (old != nullptr) old->SetSelected(false);
    if (CTrakonDlg::IsSoundOn()) {
      // The old cell is silenced even when the new one has no player, so the sound does not stay
      // behind on a cell that is no longer selected.
      if (old != nullptr && old->GetCurrentPlayer() != nullptr) old->GetCurrentPlayer()->CloseSound();
      CPVPlay* player = now != nullptr ? now->GetCurrentPlayer() : nullptr;
      if (player != nullptr && !player->IsSoundOpen()) {
        CDlgPanePreview::GiveSoundTo(player, 100);
      }
    }
    m_nSelected = index;
  }
  if (CPVFrameWnd* cell = GetCell(m_nSelected)) cell->SetSelected(true);
  UpdateTalkButton();
}

void CDlgPaneView::ToggleSingleCell() {
  if (m_bDetached || m_nLayoutMode == 1) return;
  m_bSingleCell = !m_bSingleCell;
  RecalcLayout();
}

void CDlgPaneView::UpdateTalkButton() {
  CPVFrameWnd* cell = GetSelectedCell();
  // Talking needs a live channel; a polling or idle cell leaves the button greyed.
  if (CWnd* talk = GetDlgItem(IDC_TALK)) talk->EnableWindow(cell != nullptr && cell->GetMode() == CELL_MODE_LIVE);
}

void CDlgPaneView::UpdateSoundButton(int on) {
  auto* sound = static_cast<CCxButton*>(GetDlgItem(IDC_SOUND));
  if (sound == nullptr) return;
  // When the setting is 1 the button opens the volume dialog and does not switch anything, so it
  // keeps the open picture even with sound off.
  if (on || CConfigSelvoINI::GetInstance()->IsOpenDbMenu() == 1) {
    SetToolImages(sound, L"dlg_pane_view_sound_open.jpg", L"dlg_pane_view_sound_open_over.jpg");
  } else {
    SetToolImages(sound, L"dlg_pane_view_sound_close.jpg", L"dlg_pane_view_sound_close_over.jpg");
  }
  RecalcLayout();
}

// Switches the program-wide sound setting. Both checks on switching on come before any change, so
// a missing output device or a refused end of the voice call leaves everything as it was.
void CDlgPaneView::ToggleSound() {
  const int on = CTrakonDlg::IsSoundOn() ? 0 : 1;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (on && waveOutGetNumDevs() == 0) {
    if (!m_bToldNoSpeaker) ShowMsgTip(LangText(kNoSpeakerText), L"", 0);
    // The message appears once per tab; later presses simply do nothing while there is no device.
    m_bToldNoSpeaker = true;
    return;
  }
  if (on && main != nullptr && !main->ConfirmStopVoIP()) return;
  CPVFrameWnd* cell = GetSelectedCell();
  CPVPlay* player = cell != nullptr ? cell->GetCurrentPlayer() : nullptr;
  if (on) {
    if (player != nullptr && !player->IsSoundOpen()) {
      CDlgPanePreview::GiveSoundTo(player, m_nVolume);
    }
  } else if (player != nullptr) {
    player->CloseSound();
  }
  // Set even if the selected cell has no player. SelectCell() then opens sound on the next cell
  // that has one.
  CTrakonDlg::SetSoundOn(on);
  UpdateSoundButton(on);
}

// The layout decides afresh which buttons appear, so it is all that is needed after rights or
// settings have changed.
void CDlgPaneView::UpdateLayoutButtons() { RecalcLayout(); }

void CDlgPaneView::UpdateFullScreenButton() {
  if (auto* full = static_cast<CCxButton*>(GetDlgItem(IDC_FULL_SCREEN))) {
    if (CLayoutMgr::GetInstance()->IsMainWndMax()) {
      SetToolImages(full, L"dlg_pane_exit_full_screen.jpg", L"dlg_pane_exit_full_screen_over.jpg");
    } else {
      SetToolImages(full, L"dlg_pane_full_screen.jpg", L"dlg_pane_full_screen_over.jpg");
    }
  }
  RecalcLayout();
}

// ---- Channels --------------------------------------------------------------------------------

bool CDlgPaneView::FindChannelWindow(int devId, int channel, bool mainStream, int* next) {
  // Looks at cells on hidden pages too, and takes the first live one with this very stream.
  // GetCell() wants the result minus one, because next counts from 1.
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (cell->GetMode() != CELL_MODE_LIVE || !cell->ShowsChannel(devId, channel, mainStream)) continue;
    *next = static_cast<int>(i) + 1;
    // Kept for GetLastFoundTag(); a failed search leaves the tag of the previous hit in place.
    m_nLastFoundTag = cell->GetLivePlayer() != nullptr ? cell->GetLivePlayer()->GetOpenTag() : 0;
    return true;
  }
  return false;
}

void CDlgPaneView::ShowPlaybackPicture(const wchar_t* path) {
  if (CPVFrameWnd* cell = GetCell(0)) cell->ShowPicture(path);
}

int CDlgPaneView::FindFreeCell() const {
  CPVFrameWnd* selected = GetSelectedCell();
  // The selected cell is taken when free without asking whether it is on screen; other cells must
  // be visible as well. That is why a full page gives -1 even if hidden cells are empty.
  if (selected != nullptr && !selected->IsBusy()) return m_nSelected;
  for (unsigned i = 0; i < m_nCount; ++i) {
    if (static_cast<int>(i) != m_nSelected && m_cells[i]->IsWindowVisible() && !m_cells[i]->IsBusy()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Chooses a cell, stops another view of the same channel, starts the preview and selects the cell.
// Returns 0 when no cell is free; an existing view of the channel is then left running.
int CDlgPaneView::OpenChannel(int devId, int channel, bool mainStream, int offset, int tag) {
  if (m_bDetached) {
    int marked = 0;
    // Cells marked by an alarm are kept, so the count skips past them. With page start 4, one
    // marked cell and offset 1, cell 6 is the one cleared, and only if it is busy with a different
    // device.
    for (int k = 0; k < 4; ++k) {
      if (CPVFrameWnd* cell = GetCell(m_nPageStart + k)) marked += cell->IsAlarmMark() ? 1 : 0;
    }
    CPVFrameWnd* cell = GetCell(m_nPageStart + marked + offset);
    if (cell != nullptr && cell->IsWindowVisible() && cell->IsBusy() && !cell->IsAlarmMark() &&
        !cell->ShowsDevice(devId)) {
      cell->OnMenuPreviewView();
    }
  }
  int target = -1;
  if (CConfigSelvoINI::GetInstance()->IsShowNotLostVideoChannel() == 1) {
    for (unsigned i = 0; i < m_nCount && target < 0; ++i) {
      // With lost channels left out, cell numbers would show holes, so the first free visible cell
      // is taken in order.
      if (m_cells[i]->IsWindowVisible() && !m_cells[i]->IsBusy()) target = static_cast<int>(i);
    }
  } else {
    CPVFrameWnd* byChannel = GetCell(channel);
    // Otherwise channel n goes to cell n when that is visible and free, which keeps a vehicle's
    // channels in their usual places.
    target = byChannel != nullptr && byChannel->IsWindowVisible() && !byChannel->IsBusy() ? channel : FindFreeCell();
  }
  if (target < 0) return 0;
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (cell->GetMode() != CELL_MODE_LIVE || !cell->ShowsDevice(devId) ||
        cell->GetLivePlayer()->GetChannelNo() != channel) {
      continue;
    }
    StopCell(cell);
    // The cell that already had the channel is used again, so a change between main and sub stream
    // happens in place. The stream is deliberately not compared in the test above.
    target = static_cast<int>(i);
  }
  m_cells[static_cast<size_t>(target)]->PreviewVideo(devId, channel, mainStream, tag);
  if (!CTrakonDlg::IsSoundOn() && CConfigSelvoINI::GetInstance()->GetSoundOpen() == 1) ToggleSound();
  // Comes after the preview has started, because SelectCell() hands the sound to whatever player
  // the cell has at that moment.
  SelectCell(target);
  return 1;
}

// The page that holds the cell comes on screen, and a single cell shown is
// the selected one.
void CDlgPaneView::ShowPageOf(int index) {
  const int page = m_bDetached ? 4 : GetPageSize();
  const bool turn = page > 0 && !IsCellOnPage(index);
  // Rounds down to the start of a page: with pages of 4, cell 6 gives 6 - 2 = 4.
  if (turn) m_nPageStart = index - index % page;
  // A single cell on screen is the selected one, whatever the page.
  if (turn || m_bSingleCell) RecalcLayout();
}

// k is the place on the current page, not the cell's index. A page place without a cell gives 0,
// otherwise the result is that of PreviewVideo().
int CDlgPaneView::OpenChannelInPageCell(int devId, int channel, int k) {
  CPVFrameWnd* cell = GetCell(PageCell(k));
  if (cell == nullptr) return 0;
  return cell->PreviewVideo(devId, channel, false, 0);
}

// A picture preview is the sub stream of channel 0 with tag 3.
int CDlgPaneView::OpenPictureChannel(int devId) {
  const int target = FindFreeCell();
  if (target < 0) return 0;
  GetCell(target)->PreviewVideo(devId, 0, false, kPicturePreviewTag);
  return 1;
}

// Stops the first match and leaves any further one running. The match is by device, channel 0 and
// sub stream; the tag is not looked at.
int CDlgPaneView::StopPictureChannel(int devId) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (cell->GetMode() != CELL_MODE_LIVE || !cell->ShowsChannel(devId, 0, false)) continue;
    StopCell(cell);
    return 1;
  }
  return 0;
}

void CDlgPaneView::StartAllPolling() {
  for (unsigned i = 0; i < m_nCount; ++i) m_cells[i]->RestartPolling();
}

void CDlgPaneView::StopAllPolling() {
  for (unsigned i = 0; i < m_nCount; ++i) {
    if (m_cells[i]->GetMode() == CELL_MODE_POLLING) CDlgPanePreview::StopPreviewPolling(m_cells[i]);
  }
}

// Uses the given cell even when others are free. It returns 0 only for an index outside the tab,
// and selects the cell so that sound and talk follow.
int CDlgPaneView::OpenChannelInCell(int devId, int channel, int index) {
  CPVFrameWnd* cell = GetCell(index);
  if (cell == nullptr) return 0;
  // A cell marked by an alarm, or one already on this device, is not cleared beforehand.
  if (cell->IsWindowVisible() && cell->IsBusy() && !cell->IsAlarmMark() && !cell->ShowsDevice(devId)) {
    cell->OnMenuPreviewView();
  }
  cell->PreviewVideo(devId, channel, false, 0);
  if (!CTrakonDlg::IsSoundOn() && CConfigSelvoINI::GetInstance()->GetSoundOpen() == 1) ToggleSound();
  SelectCell(index);
  return 1;
}

// Common end of a live view. The alarm mark goes first and is repainted, so that a stopped cell
// does not keep looking like an alarm view. Callers have already made sure that the cell is live.
void CDlgPaneView::StopCell(CPVFrameWnd* cell) {
  cell->SetAlarmMark(0);
  cell->RepaintTitleAndView();
  CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::StopChannelView...");
  cell->GetLivePlayer()->StopVideo();
  cell->ClearView();
}

// Stops each live cell with this channel and stream. Unless forget is set the player keeps the
// channel, so the cell can be resumed later.
void CDlgPaneView::StopChannelView(int devId, int channel, bool mainStream, bool forget) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (cell->GetMode() != CELL_MODE_LIVE || !cell->ShowsChannel(devId, channel, mainStream)) continue;
    StopCell(cell);
    if (forget) {
      cell->GetLivePlayer()->ForgetChannel();
      cell->RefreshIdleText();
    }
  }
}

// Shows a channel because of an alarm. A view that is already open is kept and just gets a new
// closing time; otherwise a cell is found, even a busy one. The return is 0 only when there are no
// link settings.
int CDlgPaneView::OpenLinkageChannel(int devId, int channel, const _GPSVehicleAlarm* alarm,
                                     const AlarmLinkSettings* link) {
  if (link == nullptr) return 0;
  const bool mainStream = link->cStopStream != 0;
  const int closeMode = (link->ucSwitches & kLinkCloseAfterSeconds) != 0 ? 1 : 0;
  // The seconds count just when the switch asks for closing, and they are read as a signed 16-bit
  // number.
  const int seconds = closeMode != 0 ? static_cast<int>(static_cast<int16_t>(link->usKeepViews)) : 0;
  CPVFrameWnd* cell = nullptr;
  int shownIn = 0;
  if (FindChannelWindow(devId, channel, mainStream, &shownIn)) {
    cell = GetCell(shownIn - 1);
    cell->SetAlarmClose(closeMode, seconds);
    // Counts the closing time from this alarm; from the first opening, a second alarm could be cut
    // short.
    if (closeMode != 0) cell->GetLivePlayer()->SetOpenTick(GetTickCount());
  } else {
    const int target = LinkageTarget();
    cell = GetCell(target);
    for (int turns = target / std::max(1, GetPageSize()); turns > 0; --turns) {
      if (CanTurnPage()) TurnPage(true);
    }
    // Mode 2 is the real-time one, chosen before the stream starts.
    cell->GetLivePlayer()->SetStreamMode(2);
    cell->SetAlarmClose(closeMode, seconds);
    cell->PreviewVideo(devId, channel, mainStream, 0);
  }
  MarkLinkageCell(cell, devId, channel, alarm, (link->ucSwitches & AlarmLinkSettings::LINK_PREVIEW) != 0);
  return 1;
}

// The selected cell when empty, else the first empty cell; with every cell
// busy the linkage takes the first four cells in turn.
int CDlgPaneView::LinkageTarget() {
  CPVFrameWnd* selected = GetSelectedCell();
  if (selected != nullptr && !selected->IsBusy()) return m_nSelected;
  // Unlike FindFreeCell() this accepts cells that are not on screen; the caller then turns pages.
  for (unsigned i = 0; i < m_nCount; ++i) {
    if (!m_cells[i]->IsBusy()) return static_cast<int>(i);
  }
  // With all cells busy, successive alarms take cells 0, 1, 2, 3 and then 0 again. The remainder
  // by the number of cells keeps the index valid in a tab with fewer than four.
  const int target = m_nLinkageRotation % static_cast<int>(std::max(1u, m_nCount));
  m_nLinkageRotation = (m_nLinkageRotation + 1) % kLinkageRotation;
  GetCell(target)->OnMenuPreviewView();
  return target;
}

// Sets or clears the alarm mark, and for a marked cell writes a title of the form vehicle -
// channel - alarm. If the device belongs to no known vehicle the mark stays but the title is left
// alone.
void CDlgPaneView::MarkLinkageCell(CPVFrameWnd* cell, int devId, int channel, const _GPSVehicleAlarm* alarm,
                                   bool mark) {
  cell->SetAlarmMark(mark ? 1 : 0);
  cell->RepaintTitleAndView();
  if (!mark) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(devId);
  if (vehicle == nullptr) return;
  CString title;
  title.Format(L"%s - %s - %s", vehicle->GetName().GetString(), vehicle->GetChannelName(channel).GetString(),
               LinkageAlarmText(alarm, devId).GetString());
  cell->SetTitleText(title);
}

// The alarm plug-in's text of the alarm, up to its last blank.
CString CDlgPaneView::LinkageAlarmText(const _GPSVehicleAlarm* alarm, int devId) {
  if (alarm == nullptr) return CString();
  const void* alarmInfo = reinterpret_cast<const char*>(alarm) + kAlarmInfoOffset;
  CPluginAlarmEntity* plugin = CPluginAlarmMgr::GetInstance()->FindShowingPlugin(alarmInfo);
  if (plugin == nullptr || plugin->PA_FormatAlarmString == nullptr) return CString();
  wchar_t typeText[kAlarmTextChars] = {};
  wchar_t description[kAlarmTextChars] = {};
  plugin->PA_FormatAlarmString(alarmInfo, devId, typeText, description, kAlarmTextChars);
  // Ends the text inside the buffer even if the plug-in filled it completely.
  typeText[kAlarmTextChars - 1] = L'\0';
  CString text;
  text.Format(L"%s", typeText);
  const int blank = text.ReverseFind(L' ');
  // "Overspeed 12:30" becomes "Overspeed". Text without a blank gives an empty string.
  return blank >= 0 ? text.Left(blank) : CString();
}

void CDlgPaneView::StopLinkageView(int devId, int channel, bool mainStream) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    // The mark is part of the test so that a view the operator opened on the same channel stays up
    // when the alarm ends.
    if (cell->GetMode() == CELL_MODE_LIVE && cell->IsAlarmMark() && cell->ShowsChannel(devId, channel, mainStream)) {
      StopCell(cell);
    }
  }
}

void CDlgPaneView::UpdateChannelTitle(int devId, int channel) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    const bool kindTwo = m_nViewKind == VIEW_KIND_PLAYBACK;
    // A playback view has its title in cell 0, whatever is asked for. In other views the live
    // cells on the sub stream of this channel are updated.
    if (kindTwo ? i != 0 : (cell->GetMode() != CELL_MODE_LIVE || !cell->ShowsChannel(devId, channel, false))) {
      continue;
    }
    cell->GetLivePlayer()->UpdateTitle(devId, channel, nullptr);
  }
}

void CDlgPaneView::SetCellTitle(const CString& text, int index) {
  CPVFrameWnd* cell = GetCell(index);
  if (cell != nullptr && cell->GetTitle() != nullptr) cell->GetTitle()->SetTitleText(text);
}

// Exchanges the cell objects, so running video moves with its cell and is not restarted.
void CDlgPaneView::SwapCells(int from, int to) {
  CPVFrameWnd* a = GetCell(from);
  CPVFrameWnd* b = GetCell(to);
  if (a == nullptr || b == nullptr || from == to) return;
  std::swap(m_cells[static_cast<size_t>(from)], m_cells[static_cast<size_t>(to)]);
  for (int index : {from, to}) {
    CPVFrameWnd* cell = m_cells[static_cast<size_t>(index)];
    // The index is changed first, as the number label and the remembered channel saved below
    // belong to the new place.
    cell->SetIndex(index);
    CString number;
    number.Format(L"%d", index + 1);
    cell->GetTitle()->SetNumberLabel(number);
    cell->SetSelected(false);
    cell->RefreshIdleText();
    cell->GetLivePlayer()->SaveLastChannel();
  }
  RecalcLayout();
  // Both frames were cleared above, so this draws the one at the target place even if that index
  // was selected already.
  SelectCell(to);
}

// Stops busy cells of one device, or of all devices when devId is -1. Live and polling cells end
// in different ways, so the mode decides which player is stopped before the view is cleared.
void CDlgPaneView::StopPreviewByVehicleID(int devId) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (!cell->IsBusy()) continue;
    CLogWriter::GetInstance()->Log(1, L"CPVFrameWnd::StopPreviewByVehicleID...");
    if (devId != -1 && !cell->ShowsDevice(devId)) continue;
    CWaitCursor wait;
    cell->GetView()->GetVideo().ShowRetry(true);
    if (cell->GetMode() == CELL_MODE_LIVE) cell->GetLivePlayer()->StopVideo();
    if (cell->GetMode() == CELL_MODE_POLLING) CDlgPanePreview::StopPreviewPolling(cell);
    cell->ClearView();
  }
}

void CDlgPaneView::StopAllCells() { StopPreviewByVehicleID(-1); }

void CDlgPaneView::StopAllCellsWithNotice(const CString& text) {
  // Without this test the operator would get a message about closing video in a tab that shows
  // none. The box blocks, so the cells stop once it has been closed.
  if (CountBusyCells() == 0) return;
  CWinApp* app = AfxGetApp();
  ::MessageBoxW(GetSafeHwnd(), text, app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : L"", MB_OK);
  StopAllCells();
}

// Clears the channel from idle cells other than the given one. Otherwise two cells would remember
// it and ResumeAllCells() would ask for it twice.
void CDlgPaneView::ForgetChannelElsewhere(int index, int devId, int channel, bool mainStream) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (static_cast<int>(i) == index || cell->IsBusy() || !cell->ShowsChannel(devId, channel, mainStream)) continue;
    cell->GetLivePlayer()->ForgetChannel();
    cell->RefreshIdleText();
  }
}

void CDlgPaneView::CheckCellTimers() {
  for (unsigned i = 0; i < m_nCount; ++i) m_cells[i]->CheckAutoClose(m_nViewKind);
}

int CDlgPaneView::CountBusyCells() const {
  int busy = 0;
  for (unsigned i = 0; i < m_nCount; ++i) busy += m_cells[i]->IsBusy() ? 1 : 0;
  return busy;
}

// ---- Group polling ---------------------------------------------------------------------------

bool CDlgPaneView::FindGroupCell(const wchar_t* groupName, int* index) {
  // Takes the first cell that polls the group; index is left as it was when there is none.
  for (unsigned i = 0; i < m_nCount; ++i) {
    if (!m_cells[i]->IsPollingGroup(groupName)) continue;
    *index = static_cast<int>(i);
    return true;
  }
  return false;
}

void CDlgPaneView::StopGroupPolling(const wchar_t* groupName) {
  CLogWriter* log = CLogWriter::GetInstance();
  log->Log(2, L"CDlgPanePreview::StopGroupPolling enter , %d", static_cast<int>(m_nCount));
  for (unsigned i = 0; i < m_nCount; ++i) {
    if (m_cells[i]->IsPollingGroup(groupName)) CDlgPanePreview::StopPreviewPolling(m_cells[i]);
  }
  log->Log(2, L"CDlgPanePreview::StopGroupPolling leave");
}

void CDlgPaneView::AddPollingChannel(const DevChannel& channel, const wchar_t* groupName) {
  for (unsigned i = 0; i < m_nCount; ++i) {
    // Each polling player gets the channel together with the group name, so whether it belongs to
    // its run is settled there.
    if (m_cells[i]->GetMode() == CELL_MODE_POLLING) m_cells[i]->GetPollingPlayer()->AddChannel(channel, groupName);
  }
}

// A run holds only the group's online channels, so the pair leaves each run
// at its own place there, not at its place in the group.
void CDlgPaneView::RemovePollingChannel(int position, const wchar_t* groupName) {
  ChannelGroup* group = CMgrChannelGroup::GetInstance()->FindGroup(groupName);
  if (group == nullptr || position < 0 || position >= static_cast<int>(group->channels.size())) return;
  // The pair is read from the group before the runs are searched for it. In a group of A, B and C
  // with B offline, a run holds A and C, so removing position 2 takes out place 1 of the run.
  const DevChannel removed = group->GetChannelAt(position);
  for (unsigned i = 0; i < m_nCount; ++i) {
    if (m_cells[i]->GetMode() != CELL_MODE_POLLING) continue;
    CPVPolling* player = m_cells[i]->GetPollingPlayer();
    if (player->IsPollingGroup(groupName)) player->RemoveChannelAt(player->FindChannel(removed), groupName);
  }
}

void CDlgPaneView::StopPollingOfDeletedGroups() {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    // The mode is tested first, so the polling player is asked only in a cell that is polling.
    if (cell->GetMode() == CELL_MODE_POLLING && cell->GetPollingPlayer()->IsGroupGone()) {
      CDlgPanePreview::StopPreviewPolling(cell);
    }
  }
}

void CDlgPaneView::ReloadRememberedChannels() {
  for (unsigned i = 0; i < m_nCount; ++i) {
    m_cells[i]->GetLivePlayer()->LoadLastChannel();
    m_cells[i]->RefreshIdleText();
  }
  RecalcLayout();
}

void CDlgPaneView::ResumeAllCells() {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    // Device 0 means that the cell remembers nothing. Busy cells keep what they are showing.
    if (!cell->IsBusy() && cell->GetLivePlayer()->GetDevId() != 0) cell->ReopenLastChannel();
  }
}

// ---- Toolbar ---------------------------------------------------------------------------------

BOOL CDlgPaneView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The toolbar's choice is saved as the layout for the next start, in contrast to the menu
  // commands below. What no branch takes goes to the base class.
  if (const int mode = ModeOfButton(id)) {
    SetLayoutMode(mode);
    CConfigSelvoINI::GetInstance()->SetLayoutViewMode(mode);
    return TRUE;
  }
  if (const int mode = ModeOfLayoutCommand(id)) {
    SetLayoutMode(mode);
    return TRUE;
  }
  if (MenuOfToolButton(id) != 0) {
    ShowToolMenu(id);
    return TRUE;
  }
  if (OnToolbarMenuCommand(id) || OnCellCommand(id)) return TRUE;
  return CDlgSkinPane::OnCommand(wParam, lParam);
}

// Paging, capture, sound and full screen.
bool CDlgPaneView::OnToolbarMenuCommand(UINT id) {
  switch (id) {
    case IDC_PAGE_UP:
    case ID_PANE_PAGE_BACK:
      // A command that cannot turn the page still counts as handled, so it does not travel on to
      // the base class.
      if (CanTurnPage()) TurnPage(false);
      return true;
    case IDC_PAGE_DOWN:
    case ID_PANE_PAGE_FORWARD:
      if (CanTurnPage()) TurnPage(true);
      return true;
    case IDC_CAPTURE:
    case ID_PANE_CAPTURE: CaptureSelected(); return true;
    case ID_PANE_DEV_SNAPSHOT: DeviceSnapshotOfSelected(); return true;
    case IDC_TALK:
    case ID_PANE_TALK: TalkWithSelected(); return true;
    case IDC_SOUND: OnSoundButton(); return true;
    // The stored numbers are 0 for fill, 1 for 4:3 and 2 for 16:9, which is not the order of the
    // command ids.
    case ID_PANE_RATIO_FILL: SetDisplayRatio(0); return true;
    case ID_PANE_RATIO_4_3: SetDisplayRatio(1); return true;
    case ID_PANE_RATIO_16_9: SetDisplayRatio(2); return true;
    case ID_PANE_MODE_REALTIME: SetDisplayMode(0); return true;
    case ID_PANE_MODE_FLUENT: SetDisplayMode(1); return true;
    case IDC_FULL_SCREEN: OnFullScreenButton(); return true;
    default: return false;
  }
}

// The JT/T 1078 playback window has its own full screen; every other pane
// maximises the main window.
void CDlgPaneView::OnFullScreenButton() {
  if (m_nViewKind != VIEW_KIND_PLAYBACK_DB) {
    if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->ToggleFullScreen();
    return;
  }
  CLayoutMgr* layout = CLayoutMgr::GetInstance();
  layout->ToggleVideoPaneMax();
  if (CWnd* window = GetParent()) window->ShowWindow(layout->IsVideoPaneMax() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

// Start and stop of the selected cell or of all cells.
bool CDlgPaneView::OnCellCommand(UINT id) {
  CDlgWaiting* waiting = CDlgWaiting::GetInstance();
  switch (id) {
    case IDC_START:
    case ID_PANE_RESUME_ONE:
    case ID_PANE_RESUME_OTHER: ResumeSelected(); return true;
    case IDC_STOP:
    case ID_PANE_STOP_ONE:
    case ID_PANE_STOP_OTHER: StopSelected(); return true;
    case ID_PANE_FORGET_ONE: ForgetSelected(); return true;
    case ID_PANE_RESUME_ALL:
      // Opening many cells can take a while, so a waiting window is up during the loop. Each
      // branch that shows it must hide it again before returning.
      waiting->ShowWaitingWindow(kAllCellsWaitMs, TRUE);
      ResumeAllCells();
      waiting->Show(FALSE);
      return true;
    case ID_PANE_STOP_ALL:
      waiting->ShowWaitingWindow(kAllCellsWaitMs, TRUE);
      for (unsigned i = 0; i < m_nCount; ++i) {
        // Stops the cells but leaves their channels remembered, so resume-all brings them back;
        // the forget-all command removes both.
        if (m_cells[i]->IsBusy()) m_cells[i]->OnMenuPreviewView();
      }
      waiting->Show(FALSE);
      return true;
    case ID_PANE_FORGET_ALL:
      waiting->ShowWaitingWindow(kAllCellsWaitMs, TRUE);
      StopAndForgetAll();
      waiting->Show(FALSE);
      return true;
    default: return false;
  }
}

void CDlgPaneView::CaptureSelected() {
  CPVFrameWnd* cell = GetSelectedCell();
  if (cell != nullptr && cell->GetMode() == CELL_MODE_LIVE) cell->Snapshot();
}

void CDlgPaneView::TalkWithSelected() {
  CPVFrameWnd* cell = GetSelectedCell();
  if (cell == nullptr || cell->GetMode() != CELL_MODE_LIVE) return;
  int devId = cell->GetLivePlayer()->GetDevId();
  // FindOwner() gets the address of the local copy, so the player's own value is not touched. The
  // call goes to the vehicle's last device, which can be another one than shows the picture.
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindOwner(&devId);
  CDevBase* last = vehicle != nullptr ? vehicle->GetLastDevice() : nullptr;
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (last == nullptr || main == nullptr) return;
  if (CDlgVoIP* voice = main->ShowVoicePane()) {
    voice->StartVoice(last->GetDevId(), CDlgVoIP::KIND_TALKBACK, CVoiceMonitor::kDefaultAudio);
  }
}

void CDlgPaneView::DeviceSnapshotOfSelected() {
  CPVFrameWnd* cell = GetSelectedCell();
  CPVRealPlay* player = cell != nullptr ? cell->GetLivePlayer() : nullptr;
  // Works on an idle cell as well, since the live player still holds the remembered device and
  // channel. It gives up when neither is above zero.
  if (player == nullptr || (player->GetDevId() <= 0 && player->GetChannelNo() <= 0)) return;
  if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->StartDevSnapshot(player->GetDevId(), player->GetChannelNo());
}

void CDlgPaneView::ResumeSelected() {
  if (!CheckVideoPreviewRight()) return;
  CPVFrameWnd* cell = GetSelectedCell();
  if (cell != nullptr && !cell->IsBusy()) cell->ReopenLastChannel();
}

void CDlgPaneView::StopSelected() {
  CPVFrameWnd* cell = GetSelectedCell();
  if (cell != nullptr && cell->IsBusy()) cell->OnMenuPreviewView();
}

void CDlgPaneView::ForgetSelected() {
  CPVFrameWnd* cell = GetSelectedCell();
  if (cell == nullptr) return;
  // Stopped first, so that the channel is not taken from a view that is still running. The idle
  // text is refreshed last, when there is nothing left to name.
  StopSelected();
  cell->GetLivePlayer()->ForgetChannel();
  cell->RefreshIdleText();
}

void CDlgPaneView::StopAndForgetAll() {
  for (unsigned i = 0; i < m_nCount; ++i) {
    CPVFrameWnd* cell = m_cells[i];
    if (cell->IsBusy()) cell->OnMenuPreviewView();
    cell->GetLivePlayer()->ForgetChannel();
    cell->RefreshIdleText();
  }
}

// Every preview tab follows the configured ratio.
void CDlgPaneView::SetDisplayRatio(int ratio) {
  CConfigSelvoINI::GetInstance()->SetViewSize(ratio);
  // The setting is stored before the cells are resized, and the preview does this for all tabs.
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->ResetDisplayRatios();
}

void CDlgPaneView::SetDisplayMode(int mode) {
  CConfigSelvoINI::GetInstance()->SetViewMode(mode);
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->ResetPlayModes();
}

void CDlgPaneView::OnSoundButton() {
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() == 1) {
    OpenVolumeDialog();
  } else {
    ToggleSound();
  }
}

void CDlgPaneView::OpenVolumeDialog() {
  CDlgDBSoundControl volume(m_nVolume, this);
  volume.DoModal();
}

LRESULT CDlgPaneView::OnSetVolume(WPARAM wParam, LPARAM) {
  // Stored even when the cell has no player, so that the next ToggleSound() begins with this
  // volume.
  m_nVolume = static_cast<int>(wParam);
  CPVFrameWnd* cell = GetSelectedCell();
  CPVPlay* player = cell != nullptr ? cell->GetCurrentPlayer() : nullptr;
  if (player == nullptr) return 0;
  if (!player->IsSoundOpen()) {
    CDlgPanePreview::GiveSoundTo(player, 100);
  } else {
    player->SetVolume(m_nVolume);
  }
  return 0;
}

// ---- Drop-down menus -------------------------------------------------------------------------

void CDlgPaneView::ShowToolMenu(UINT buttonId) {
  // The resource supplies just an empty popup: its items are removed and built again on each
  // click, so that check marks and greyed items match the cells at that moment. The menu lives
  // until the function returns, after the operator has chosen.
  CMenu resource;
  if (!resource.LoadMenuW(MenuOfToolButton(buttonId))) return;
  CMenu* menu = resource.GetSubMenu(0);
  if (menu == nullptr) return;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  switch (buttonId) {
    case IDC_SIZE: CMenuManager::AddDisplayRatioItems(menu, config->GetViewSize()); break;
    case IDC_PLAY_MODE: CMenuManager::AddDisplayModeItems(menu, config->GetViewMode()); break;
    case IDC_CAPTURE_MENU: FillCaptureMenu(menu); break;
    case IDC_START_MENU: FillStartMenu(menu); break;
    case IDC_STOP_MENU: FillStopMenu(menu); break;
    default: break;
  }
  TrackToolMenu(menu, buttonId);
}

void CDlgPaneView::TrackToolMenu(CMenu* menu, UINT buttonId) {
  CRect button;
  // The capture menu lines up with the capture button itself, not with the narrow arrow next to
  // it.
  if (CWnd* anchor = GetDlgItem(buttonId == IDC_CAPTURE_MENU ? IDC_CAPTURE : buttonId)) anchor->GetWindowRect(&button);
  // The chosen command comes back to this window and is handled in OnCommand().
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.left, button.bottom, this);
}

void CDlgPaneView::FillCaptureMenu(CMenu* menu) {
  CPVFrameWnd* cell = GetSelectedCell();
  const bool empty = cell == nullptr || !cell->IsBusy();
  menu->AppendMenuW(MF_STRING | (empty ? MF_GRAYED : 0), ID_PANE_CAPTURE, LangText(10016));
  // Without the right the device snapshot item is missing altogether, not merely greyed.
  if (!CUserPrivilegeManger::GetInstance()->HasPrivilege(kRightDevSnapshot)) return;
  CPVRealPlay* player = cell != nullptr ? cell->GetLivePlayer() : nullptr;
  // Greyed only when both numbers are 0, as a cell that remembers channel 0 still has a device
  // number.
  const bool remembered = player != nullptr && (player->GetDevId() != 0 || player->GetChannelNo() != 0);
  menu->AppendMenuW(MF_STRING | (remembered ? 0 : MF_GRAYED), ID_PANE_DEV_SNAPSHOT, LangText(33031));
}

void CDlgPaneView::FillStartMenu(CMenu* menu) {
  CVMgrDevice* devices = CVMgrDevice::GetInstance();
  auto resumable = [devices](CPVFrameWnd* cell) {
    // A cell can be resumed when it is idle and its remembered device is still known; a device
    // that has been removed leaves the item greyed.
    return !cell->IsBusy() && devices->FindById(cell->GetLivePlayer()->GetDevId()) != nullptr;
  };
  CPVFrameWnd* cell = GetSelectedCell();
  const bool one = cell != nullptr && resumable(cell);
  bool any = false;
  for (unsigned i = 0; i < m_nCount && !any; ++i) any = resumable(m_cells[i]);
  menu->AppendMenuW(MF_STRING | (one ? 0 : MF_GRAYED), ID_PANE_RESUME_ONE, LangText(33104));
  menu->AppendMenuW(MF_STRING | (any ? 0 : MF_GRAYED), ID_PANE_RESUME_ALL, LangText(33106));
}

void CDlgPaneView::FillStopMenu(CMenu* menu) {
  CPVFrameWnd* cell = GetSelectedCell();
  const bool one = cell != nullptr && cell->IsBusy();
  // Looks at the whole tab, hidden pages included, as the stop-all command does.
  const bool any = CountBusyCells() > 0;
  menu->AppendMenuW(MF_STRING | (one ? 0 : MF_GRAYED), ID_PANE_STOP_ONE, LangText(33105));
  menu->AppendMenuW(MF_STRING | (any ? 0 : MF_GRAYED), ID_PANE_STOP_ALL, LangText(33107));
  menu->AppendMenuW(MF_SEPARATOR, 0, L"");
  menu->AppendMenuW(MF_STRING, ID_PANE_FORGET_ONE, LangText(33108));
  menu->AppendMenuW(MF_STRING, ID_PANE_FORGET_ALL, LangText(33109));
}

// ---- PTZ replies and the subtitle overlay ----------------------------------------------------

void CDlgPaneView::PtzReplyCallback(void* reply, void* user) {
  auto* pane = static_cast<CDlgPaneView*>(user);
  HWND hwnd = pane != nullptr ? pane->GetSafeHwnd() : nullptr;
  // Posting moves the work to the window's own thread. A posted reply belongs to OnPtzReply(),
  // which releases it; if the window is gone or posting fails, it is released here, so exactly one
  // side does it.
  if (hwnd != nullptr && ::IsWindow(hwnd) && ::PostMessage(hwnd, WM_VIEW_PTZ_REPLY, reinterpret_cast<WPARAM>(reply), 0)) {
    return;
  }
  WIROX_MCReleaseMsg(reply);
}

LRESULT CDlgPaneView::OnPtzReply(WPARAM wParam, LPARAM) {
  void* reply = reinterpret_cast<void*>(wParam);
  const int result = WIROX_MCMsgGetResult(reply);
  if (result != 0) {
    // A result of 0 is success and stays silent; other results are shown to the operator as an
    // error text.
    if (CTrakonDlg* main = CTrakonDlg::GetMainDlg()) main->ShowPopupTip(GetErrorMessage(result), LangText(31066));
  }
  // Released after the result has been read, as the handler owns the reply from the moment it was
  // posted.
  WIROX_MCReleaseMsg(reply);
  return 0;
}

// Draws the vehicle's subtitle at the given place in the given colour. It does nothing unless the
// cell is live or polling and shows the main device of the vehicle that the live player's device
// belongs to.
void CDlgPaneView::ApplyCellSubtitle(int x, int y, COLORREF colour, CPVFrameWnd* cell) {
  if (cell == nullptr || (cell->GetMode() != CELL_MODE_LIVE && cell->GetMode() != CELL_MODE_POLLING)) return;
  CPVRealPlay* player = cell->GetLivePlayer();
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(player->GetDevId());
  CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
  if (device == nullptr || !cell->ShowsDevice(device->GetDevId())) return;
  player->ShowVehicleOSDAt(player->GetDevId(), x, y, static_cast<int>(colour));
}
