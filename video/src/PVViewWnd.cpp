/*
 * Frames a cell's video window and takes what is dropped on the cell. On a size change the video
 * window is fitted into the client area at the configured aspect ratio, and the four bands left
 * around it carry the selection and alarm colour. Drags arrive as messages with a COleDropInfo:
 * OnDragOver answers for the cursor which of three formats the cell takes, and OnDrop then opens a
 * channel, swaps two cells or starts polling a group. Both test the formats in the same order, so
 * a new format has to be added to both.
 */
#include "PVViewWnd.h"

#include <atlconv.h>

#include <cstring>
#include <mutex>

#include "CellWindows.h"
#include "DlgSkinPane.h"
#include "ConfigSelvoINI.h"
#include "TrakonDlg.h"
#include "DlgPaneView.h"
#include "Language.h"
#include "MgrChannelGroup.h"
#include "MsgTip.h"
#include "OleDropInfo.h"
#include "PVFrameWnd.h"
#include "PVPlay.h"
#include "UIManager.h"

namespace {

constexpr double kRatio4x3 = 4.0 / 3.0;
constexpr double kRatio16x9 = 16.0 / 9.0;
constexpr int kShrinkStep = 10;

// Each caller keeps its own static flag and format, so each name is registered once even with
// several threads. Windows returns the same number for the same name, which is how drag source and
// target agree.
CLIPFORMAT RegisterOnce(std::once_flag& once, CLIPFORMAT& format, const wchar_t* name) {
  std::call_once(once, [&] { format = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(name)); });
  return format;
}

// The block of a drag format, copied out; false when it is missing or short.
template <class Block>
bool ReadDragBlock(COleDataObject* data, CLIPFORMAT format, Block* out) {
  // The block handed out here belongs to the caller, so it is freed below whether or not its
  // content was usable.
  HGLOBAL block = data->GetGlobalData(format);
  if (block == nullptr) return false;
  const void* bytes = ::GlobalLock(block);
  // The size is tested before the copy, so that a short block is not read past its end. A larger
  // one passes, because GlobalSize may report more than was asked for.
  const bool ok = bytes != nullptr && ::GlobalSize(block) >= sizeof(Block);
  if (ok) std::memcpy(out, bytes, sizeof(Block));
  if (bytes != nullptr) ::GlobalUnlock(block);
  ::GlobalFree(block);
  return ok;
}

// Only where the site lets channels be moved does a dropped one open: the
// cursor over any other cell must not promise it.
bool TakesDroppedChannel(const CPVFrameWnd& cell) {
  return CConfigSelvoINI::GetInstance()->IsShowDevChnMove() != 0 && cell.GetIndex() >= 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPVViewWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(WM_OLE_DRAG_OVER, CPVViewWnd::OnOleDragOver)
ON_MESSAGE(WM_OLE_DROP, CPVViewWnd::OnOleDrop)
ON_MESSAGE(WM_OLE_DROP_EX, CPVViewWnd::OnOleDropEx)
END_MESSAGE_MAP()

CLIPFORMAT CPVViewWnd::VideoDragFormat() {
  static std::once_flag once;
  static CLIPFORMAT format = 0;
  return RegisterOnce(once, format, kVideoDragFormat);
}

CLIPFORMAT CPVViewWnd::DevChnDragFormat() {
  static std::once_flag once;
  static CLIPFORMAT format = 0;
  return RegisterOnce(once, format, kDevChnDragFormat);
}

CLIPFORMAT CPVViewWnd::ChnGroupDragFormat() {
  static std::once_flag once;
  static CLIPFORMAT format = 0;
  return RegisterOnce(once, format, kChnGroupDragFormat);
}

BOOL CPVViewWnd::Create(CWnd* parent, UINT id, CPVFrameWnd* cell) {
  // Has to be set before the window is created: WM_CREATE arrives inside CWnd::Create, and
  // OnCreate passes the cell on to the video window.
  m_pCell = cell;
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CPVViewWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_wndVideo.Create(this, IDC_VIDEO, m_pCell);
  // Registering a drop target needs an existing window handle, hence here and not in Create.
  m_dropTarget.Register(this);
  return 0;
}

void CPVViewWnd::SetSelected(bool selected) {
  m_bSelected = selected ? 1 : 0;
  if (!GetSafeHwnd()) return;
  // Only the bands depend on the selection, so they are filled directly and the video is not
  // repainted. Before the window exists the flag is just kept for the first paint.
  CClientDC dc(this);
  FillBands(&dc);
}

// Uses the bands as ResizeVideo last left them, so a change of layout has to go through there
// first.
void CPVViewWnd::FillBands(CDC* pDC) {
  CBrush brush(CUIManager::Instance().GetPVViewWndColor(m_bSelected, m_pCell != nullptr && m_pCell->IsAlarmMark()));
  for (const RECT& band : m_rcBands) pDC->FillRect(&band, &brush);
}

BOOL CPVViewWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CPVViewWnd::OnPaint() {
  CRect client;
  GetClientRect(&client);
  PaintThroughMemory(this, CSize(client.Width() - 1, client.Height() + 1), [this](CDC* memory, const CRect&) {
    CUIManager::Instance().DrawPVViewWndBk(memory, this, m_bSelected, m_pCell != nullptr && m_pCell->IsAlarmMark());
  });
}

void CPVViewWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Starting at -5 puts the upper rounding above the window, so the top edge is square and the
  // bottom corners are round. Windows owns the region afterwards.
  SetWindowRgn(::CreateRoundRectRgn(1, -5, cx, cy, 5, 5), TRUE);
  ResizeVideo();
}

// Ratio 0 fills the area, 1 means 4:3 and other values 16:9. The side that runs out first decides:
// at 4:3, 800 by 400 is limited by its height and gives 533 by 400, while 800 by 700 is limited by
// its width and gives 800 by 600.
CRect CPVViewWnd::VideoRect(const CRect& work, int ratio) {
  if (ratio == 0) return work;
  const double factor = ratio == 1 ? kRatio4x3 : kRatio16x9;
  const int width = work.Width(), height = work.Height();
  int w = 0, h = 0;
  if (height < static_cast<int>(width / factor)) {
    h = height;
    w = static_cast<int>(h * factor);
    while (w > width) {
      h -= kShrinkStep;
      w = static_cast<int>(h * factor);
    }
  } else {
    w = width;
    h = static_cast<int>(width / factor);
  }
  const CPoint centre = work.CenterPoint();
  // Halving drops the odd pixel: a width of 533 around centre 400 gives 134 to 666, which is 532.
  return CRect(centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2);
}

void CPVViewWnd::ResizeVideo() {
  if (m_pCell == nullptr || !m_wndVideo.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  CRect work = client;
  // The border is taken off at the left, right and bottom only; at the top the video may reach the
  // edge.
  work.left += kBorder;
  work.right -= kBorder;
  work.bottom -= kBorder;
  const CRect video = VideoRect(work, CConfigSelvoINI::GetInstance()->GetViewSize());
  // The upper and lower bands span the full width and the side ones only the height of the video.
  // The lower and right ones begin one pixel inside its rectangle, so no gap shows at the seam;
  // WS_CLIPCHILDREN keeps the fill off the video window.
  m_rcBands[0] = CRect(client.left, client.top, client.right, video.top);
  m_rcBands[1] = CRect(client.left, video.bottom - 1, client.right, client.bottom);
  m_rcBands[2] = CRect(client.left, video.top, video.left, video.bottom);
  m_rcBands[3] = CRect(video.right - 1, video.top, client.right, video.bottom);
  m_wndVideo.MoveWindow(&video, TRUE);
  // Comes after the move, so that the player adjusts to the new size.
  if (CPVPlay* player = m_pCell->GetCurrentPlayer()) player->AdjustWndRect();
}

void CPVViewWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  CellClicked(m_pCell);
}

void CPVViewWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnRButtonDown(nFlags, point);
  CellRightClicked(m_pCell);
}

void CPVViewWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDblClk(nFlags, point);
  CellDoubleClicked(m_pCell);
}

// Needs a cell, as do the drop methods. A channel is taken only by a preview cell whose site
// allows moving channels, and a group by any preview cell.
DROPEFFECT CPVViewWnd::OnDragOver(COleDataObject* data) {
  const int kind = m_pCell->GetViewKind();
  if (data->IsDataAvailable(DevChnDragFormat())) {
    return kind == VIEW_KIND_PREVIEW && TakesDroppedChannel(*m_pCell) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  if (data->IsDataAvailable(VideoDragFormat())) {
    VideoDragBlock block{};
    ReadDragBlock(data, VideoDragFormat(), &block);
    // Cell 3 takes cell 5 of the same view kind, but neither itself nor a cell of another kind.
    return block.nIndex != m_pCell->GetIndex() && block.nViewKind == kind ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  if (data->IsDataAvailable(ChnGroupDragFormat())) {
    return kind == VIEW_KIND_PREVIEW ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  return DROPEFFECT_NONE;
}

// TRUE says that the format was recognised, not that something opened: DropChannel and DropGroup
// may still decline without changing this result.
BOOL CPVViewWnd::OnDrop(COleDataObject* data) {
  if (data->IsDataAvailable(DevChnDragFormat())) {
    DropChannel(data);
    return TRUE;
  }
  if (data->IsDataAvailable(VideoDragFormat())) {
    VideoDragBlock block{};
    ReadDragBlock(data, VideoDragFormat(), &block);
    if (m_pCell->GetPane() != nullptr) m_pCell->GetPane()->SwapCells(block.nIndex, m_pCell->GetIndex());
    return TRUE;
  }
  if (data->IsDataAvailable(ChnGroupDragFormat())) {
    DropGroup(data);
    return TRUE;
  }
  return FALSE;
}

// A group already polled in another cell of the pane is named with that
// cell's number; otherwise this cell polls it.
void CPVViewWnd::DropGroup(COleDataObject* data) {
  char name[32] = {};
  // The block must hold at least the full 32 bytes, even for a short name.
  if (!ReadDragBlock(data, ChnGroupDragFormat(), &name)) return;
  // The sender may have filled all 32 bytes, so the last one is forced to zero before the name is
  // read as a string. At most 31 bytes count.
  name[sizeof(name) - 1] = 0;
  const CString group(CA2W(name, CP_ACP));
  ChannelGroup* found = CMgrChannelGroup::GetInstance()->FindGroup(group);
  if (found == nullptr || found->IsEmpty()) return;
  CDlgPaneView* pane = m_pCell->GetPane();
  int index = 0;
  if (pane != nullptr && pane->FindGroupCell(group, &index)) {
    CString text;
    // The index counts from 0 and the message from 1, so index 2 is named as cell 3.
    text.Format(LangText(66016), group.GetString(), index + 1);
    ShowMsgTip(text, L"", 0);
    return;
  }
  m_pCell->StartGroupPolling(group);
}

bool CPVViewWnd::DropChannel(COleDataObject* data) {
  // The block holds the device id first and the channel second, both as 32-bit integers.
  int32_t channel[2] = {};
  if (!ReadDragBlock(data, DevChnDragFormat(), &channel)) return false;
  // The same test that sets the cursor, repeated so that the drop and the cursor follow one rule.
  if (!TakesDroppedChannel(*m_pCell)) return false;
  if (m_pCell->IsWindowVisible() && m_pCell->IsBusy() && !m_pCell->IsAlarmMark() && !m_pCell->ShowsDevice(channel[0])) {
    m_pCell->OnMenuPreviewView();
  }
  m_pCell->PreviewVideo(channel[0], channel[1], false, 0);
  CDlgPaneView* pane = m_pCell->GetPane();
  // The channel has been requested by now; only sound and selection need a pane, so this still
  // counts as success.
  if (pane == nullptr) return true;
  // ToggleSound flips the state, so it may be called only while the sound is off; otherwise the
  // drop would mute it.
  if (!CTrakonDlg::IsSoundOn() && CConfigSelvoINI::GetInstance()->GetSoundOpen()) pane->ToggleSound();
  pane->SelectCell(m_pCell->GetIndex());
  return true;
}

// In MFC's convention -1 means that the extended drop was not handled, and the plain OnDrop is
// used instead.
int CPVViewWnd::OnDropEx(COleDataObject*) { return -1; }

LRESULT CPVViewWnd::OnOleDragOver(WPARAM wParam, LPARAM) {
  // The drop info belongs to the sender of the message and is used only during this call, so do
  // not keep the pointer.
  return OnDragOver(reinterpret_cast<COleDropInfo*>(wParam)->m_pDataObject);
}

LRESULT CPVViewWnd::OnOleDrop(WPARAM wParam, LPARAM) {
  return OnDrop(reinterpret_cast<COleDropInfo*>(wParam)->m_pDataObject);
}

LRESULT CPVViewWnd::OnOleDropEx(WPARAM wParam, LPARAM) {
  return OnDropEx(reinterpret_cast<COleDropInfo*>(wParam)->m_pDataObject);
}

BOOL CPVViewWnd::PreTranslateMessage(MSG* pMsg) {
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CWnd::PreTranslateMessage(pMsg);
}
