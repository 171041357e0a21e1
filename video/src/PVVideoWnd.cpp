/*
 * Paints the picture area of a video cell and turns the mouse on it into cell actions.
 * DrawBackdrop lays the picture up from black through the idle or still picture to the state text,
 * and OnPaint then lets the current player refresh on top. Two children lie over this, the retry
 * button and the loading animation, and OnSize keeps both centred. A left press tells the cell it
 * was clicked and starts a timer; when that runs out, StartDrag offers the cell's index and view
 * kind to a drop target.
 */
#include "PVVideoWnd.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CellWindows.h"
#include "DlgSkinPane.h"
#include "ConfigSelvoINI.h"
#include "DlgPaneView.h"
#include "ImgBase.h"
#include "MsgTip.h"
#include "PicturePlayback.h"
#include "PVFrameWnd.h"
#include "PicturePlayback.h"
#include "PVPlay.h"
#include "PVViewWnd.h"
#include "PathManager.h"

namespace {

constexpr int kTextTopOffset = 48;
constexpr int kTextBottomMargin = 10;

// The theme's picture of empty cells, loaded on first use by the UI thread.
CImgBase* EmptyCellPicture() {
  // The picture comes from CreateImage, so it has to go back through ReleaseImage and not through
  // delete.
  static std::unique_ptr<CImgBase, void (*)(CImgBase*)> picture(nullptr, &ReleaseImage);
  static bool loaded = false;
  if (!loaded) {
    // Set before the attempt, so that a missing picture is tried once and not on every paint. The
    // function then returns null and the cell stays black.
    loaded = true;
    picture.reset(CreateImage(IMAGE_KIND_GDIPLUS));
    if (picture) picture->LoadFromFile(CPathManager::GetInstance()->GetThemeFolder() + L"video_bk.jpg");
  }
  return picture && picture->IsValid() ? picture.get() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPVVideoWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CPVVideoWnd::Create(CWnd* parent, UINT id, CPVFrameWnd* cell) {
  m_pCell = cell;
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CPVVideoWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Created without WS_VISIBLE: the button appears only through ShowRetry, and OnSize moves it
  // from the corner to the middle.
  m_btnRetry.Create(L"", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, kRetrySize, kRetrySize), this, IDC_RETRY);
  m_btnRetry.SetBitmaps(IDB_RETRY_PRESSED, kRetryKeyColor, IDB_RETRY, kRetryKeyColor);
  m_btnRetry.DrawBorder(FALSE, FALSE);
  m_btnRetry.DrawTransparent(TRUE);
  return 0;
}

// Null clears the text. Retry is offered only for an idle cell that has a text to show, and this
// is decided at the moment of the call, so a cell that turns busy later needs another call to hide
// it.
void CPVVideoWnd::SetText(const wchar_t* text) {
  m_strText = text != nullptr ? text : L"";
  ShowRetry(m_pCell != nullptr && !m_pCell->IsBusy() && !m_strText.IsEmpty());
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CPVVideoWnd::ShowRetry(bool show) {
  // The flag is kept even while the button does not exist yet.
  m_bRetryVisible = show ? 1 : 0;
  if (m_btnRetry.GetSafeHwnd()) m_btnRetry.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPVVideoWnd::OnRetry() {
  // Tested before anything changes, so that a user without the right keeps the button and the
  // text.
  if (!CheckVideoPreviewRight()) return;
  ShowRetry(false);
  m_pCell->ReopenLastChannel();
  m_pCell->OnViewClicked();
  m_bRetryVisible = 0;
}

BOOL CPVVideoWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The button reports to its parent through WM_COMMAND, with its id in the low word and the
  // notification in the high word. Both are tested, since other notifications carry the same id.
  if (LOWORD(wParam) == IDC_RETRY && HIWORD(wParam) == BN_CLICKED) {
    OnRetry();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CPVVideoWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CPVVideoWnd::OnPaint() {
  PaintThroughMemory(this, CSize(), [this](CDC* memory, const CRect& client) { DrawBackdrop(memory, client); });
  // The player comes after the copy from memory, which has just laid the backdrop over the window.
  if (m_pCell != nullptr && m_pCell->GetCurrentPlayer() != nullptr) m_pCell->GetCurrentPlayer()->FlashWnd();
}

// What lies under the retry button, which draws around its picture.
LRESULT CPVVideoWnd::OnPrintClient(WPARAM wParam, LPARAM) {
  CRect client;
  GetClientRect(&client);
  DrawBackdrop(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), client);
  return 0;
}

void CPVVideoWnd::DrawBackdrop(CDC* pDC, const CRect& client) {
  // The fill covers the whole area first, so nothing old remains where no picture is drawn.
  pDC->FillSolidRect(&client, RGB(0, 0, 0));
  CImgBase* empty = m_pCell != nullptr && !m_pCell->IsBusy() ? EmptyCellPicture() : nullptr;
  if (empty != nullptr) empty->DrawStretch(pDC->GetSafeHdc(), client);
  if (m_pCell != nullptr && m_pCell->GetMode() == CELL_MODE_PICTURE && m_pCell->GetPictureHolder() != nullptr) {
    m_pCell->GetPictureHolder()->DrawPicture(pDC->GetSafeHdc(), client);
  }
  if (!m_strText.IsEmpty()) DrawText(pDC, client);
}

void CPVVideoWnd::DrawText(CDC* pDC, const CRect& client) {
  // The font belongs to the parent window; it is selected out again at the end, before the DC goes
  // back to the caller.
  CFont* oldFont = pDC->SelectObject(GetParent()->GetFont());
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kTextColor);
  std::vector<CString> lines;
  WrapText(pDC, m_strText, client.Width(), lines);
  const int n = static_cast<int>(lines.size());
  const int h = pDC->GetTextExtent(L"W").cy;
  // Starts the text below the middle, where the retry button sits. For a client of 0 to 400 and
  // two lines of 16 this is (400 + 32 + 48) / 2 = 240.
  int y = (client.bottom + h * n - client.top + kTextTopOffset) / 2 + client.top;
  if (CConfigSelvoINI::GetInstance()->GetVideoTip3_4()) {
    // Moves the start half of the remaining way down, from 240 to 320 in that example.
    y += (client.bottom - client.top - y) / 2;
    if (client.bottom - kTextBottomMargin < y + n * h) y = client.bottom - n * h - kTextBottomMargin;
  }
  for (int i = 0; i < n; ++i) {
    CRect line(client.left, y + i * h, client.right, y + (i + 1) * h);
    pDC->DrawText(lines[static_cast<size_t>(i)], &line, DT_SINGLELINE | DT_CENTER | DT_TOP | DT_NOPREFIX);
  }
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
}

// Breaks between any two characters, not at spaces. A line must stay narrower than width: at width
// 50 with characters of 10 it takes four, as the fifth would reach 50. A character that is too
// wide by itself still gets a line, so the loop moves on, and an empty text yields no lines.
void CPVVideoWnd::WrapText(CDC* pDC, const CString& text, int width, std::vector<CString>& lines) {
  CString line;
  for (int i = 0; i < text.GetLength(); ++i) {
    const CString longer = line + text[i];
    if (!line.IsEmpty() && pDC->GetTextExtent(longer).cx >= width) {
      lines.push_back(line);
      line = text[i];
    } else {
      line = longer;
    }
  }
  if (!line.IsEmpty()) lines.push_back(line);
}

void CPVVideoWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_btnRetry.GetSafeHwnd()) {
    m_btnRetry.MoveWindow((cx - kRetrySize) / 2, (cy - kRetrySize) / 2, kRetrySize, kRetrySize);
    m_btnRetry.Invalidate(FALSE);
  }
  PlaceLoading(cx, cy);
  SetWindowRgn(::CreateRoundRectRgn(0, 0, cx, cy, 5, 5), TRUE);
}

// The animation is 100 square unless it is playing in a smaller cell, where it shrinks to the
// shorter side less 3 at each edge: 90 by 200 gives 84. The result does not go below 0 however
// small the cell is.
int CPVVideoWnd::LoadingSide(int cx, int cy, bool playing) {
  constexpr int kSide = 100, kInset = 3;
  const int width = cx - 2 * kInset, height = cy - 2 * kInset;
  if (playing && (width < kSide || height < kSide)) return std::max(0, std::min(width, height));
  return kSide;
}

void CPVVideoWnd::PlaceLoading(int cx, int cy) {
  // OnSize can run before ShowLoading has created the window.
  if (!m_wndLoading.GetSafeHwnd()) return;
  const int side = LoadingSide(cx, cy, m_wndLoading.IsPlaying() != FALSE);
  m_wndLoading.MoveWindow((cx - side) / 2, (cy - side) / 2, side, side);
}

// The window is created on the first show and afterwards only hidden, not destroyed. Hiding one
// that was never created does nothing.
void CPVVideoWnd::ShowLoading(bool show) {
  if (show && !m_wndLoading.GetSafeHwnd()) m_wndLoading.Create(CRect(0, 0, 0, 0), this);
  // Asking again while the animation plays must not load it anew and start it over.
  if (show && m_wndLoading.GetSafeHwnd() && !m_wndLoading.IsPlaying()) {
    m_wndLoading.SetBkColor(RGB(24, 116, 205));
    m_wndLoading.Load(CPathManager::GetInstance()->GetThemeFolder() + L"loading.gif");
    CRect client;
    GetClientRect(&client);
    // The window was created with no size, and LoadingSide depends on whether it plays, so it is
    // placed after the load.
    PlaceLoading(client.Width(), client.Height());
  }
  if (m_wndLoading.GetSafeHwnd()) m_wndLoading.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPVVideoWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != TIMER_DRAG) {
    CWnd::OnTimer(nIDEvent);
    return;
  }
  // Makes the timer fire once. It has to stop before StartDrag, because DoDragDrop runs its own
  // message loop in which it could fire again.
  KillTimer(TIMER_DRAG);
  StartDrag();
}

void CPVVideoWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDown(nFlags, point);
  if (m_pCell == nullptr) return;
  m_pCell->OnViewClicked();
  SetTimer(TIMER_DRAG, kDragDelayMs, nullptr);
}

void CPVVideoWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  CWnd::OnLButtonUp(nFlags, point);
  if (m_bHasVideo) KillTimer(TIMER_DRAG);
}

void CPVVideoWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  CWnd::OnRButtonDown(nFlags, point);
  CellRightClicked(m_pCell);
}

void CPVVideoWnd::OnMButtonUp(UINT nFlags, CPoint point) {
  CWnd::OnMButtonUp(nFlags, point);
  if (m_pCell != nullptr) m_pCell->Snapshot();
}

void CPVVideoWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  CWnd::OnLButtonDblClk(nFlags, point);
  CellDoubleClicked(m_pCell);
}

void CPVVideoWnd::StartDrag() {
  if (m_pCell == nullptr) return;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(VideoDragBlock));
  if (block == nullptr) return;
  auto* data = static_cast<VideoDragBlock*>(::GlobalLock(block));
  if (data == nullptr) {
    ::GlobalFree(block);
    return;
  }
  // The drop side compares both values, so that a cell does not accept itself or a cell of another
  // view kind.
  data->nIndex = m_pCell->GetIndex();
  data->nViewKind = m_pCell->GetViewKind();
  ::GlobalUnlock(block);
  COleDataSource source;
  // From here on the data source owns the block, so it is no longer freed here as on the failure
  // path above.
  source.CacheGlobalData(CPVViewWnd::VideoDragFormat(), block);
  // Returns only when the drag has ended, so the local source lives long enough.
  source.DoDragDrop(DROPEFFECT_COPY);
}

BOOL CPVVideoWnd::PreTranslateMessage(MSG* pMsg) {
  if (IsDialogEscOrEnter(pMsg)) return FALSE;
  return CWnd::PreTranslateMessage(pMsg);
}
