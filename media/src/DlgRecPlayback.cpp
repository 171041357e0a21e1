/*
 * Hosts recorded-video playback in one dialog, with a grid of video cells above a control bar.
 * OnInitDialog creates the grid first and hands it to the bar, and RecalcLayout places both
 * whenever the size changes. The play methods choose the grid layout and pass a cell's video
 * window to the bar, which does the actual playing. They rely on OnInitDialog having run, since
 * both children are null before it. OnDestroy stops playback before the windows go, and the
 * destructor frees the objects afterwards.
 */
#include "DlgRecPlayback.h"

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DlgPaneView.h"
#include "DlgRecPlaybackControl.h"
#include "DlgTimeRange.h"
#include "PVFrameWnd.h"
#include "PVTitleWnd.h"
#include "ProgramResources.h"
#include "RecFileItem.h"
#include "UIManager.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr COLORREF kFrameColor = RGB(192, 191, 190);
constexpr int kSingleCellMode = 1;

// The smallest square layout that shows `files` cells (1, 4, 9 or 16).
int LayoutForFiles(int files) {
  // The result is the side of the square, not the number of cells: 5 files give 3, since 2 * 2 is
  // too small and 3 * 3 is enough. Zero files give 1, and the side stops growing at 4.
  int side = 1;
  while (side * side < files && side < 4) ++side;
  return side;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgRecPlayback, CDialog)
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgRecPlayback::CDlgRecPlayback(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_pPaneView(nullptr),
      m_pControl(nullptr),
      m_nKeepRatio(1),
      m_nPlayMode1078(0),
      m_nPlaySpeed1078(0) {
  RegisterProgramResources();
}

CDlgRecPlayback::~CDlgRecPlayback() {
  // The bar holds a pointer to the grid, so it goes first.
  delete m_pControl;
  delete m_pPaneView;
}

BOOL CDlgRecPlayback::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pPaneView = new CDlgPaneView(this);
  m_pPaneView->SetViewKind(CConfigSelvoINI::GetInstance()->IsOpenDbMenu() ? VIEW_KIND_PLAYBACK_DB : VIEW_KIND_PLAYBACK);
  m_pPaneView->Create(CDlgPaneView::IDD, this);
  m_pPaneView->SetLayoutMode(kSingleCellMode);
  m_pPaneView->ShowWindow(SW_SHOW);
  m_pControl = new CDlgRecPlaybackControl(this);
  // The bar gets the grid before Create, because its own OnInitDialog already looks up the first
  // cell through HideLoading.
  m_pControl->SetPaneView(m_pPaneView);
  m_pControl->Create(CDlgRecPlaybackControl::IDD, this);
  m_pControl->ShowWindow(SW_SHOW);
  RecalcLayout();
  return TRUE;
}

BOOL CDlgRecPlayback::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // Filling everything and then a rectangle one pixel smaller leaves a one-pixel frame in
  // kFrameColor.
  pDC->FillSolidRect(&client, kFrameColor);
  client.DeflateRect(1, 1);
  const COLORREF inner = CConfigSelvoINI::GetInstance()->GetUIStyle() == 1
                             ? CUIManager::Instance().GetColor(L"m_dwRGBRecSearch", RGB(255, 255, 255))
                             : RGB(255, 255, 255);
  pDC->FillSolidRect(&client, inner);
  return TRUE;
}

void CDlgRecPlayback::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RecalcLayout();
}

// The grid keeps 4:3 at most and stands centred; the bar fills the 63 rows
// above the last one, as wide as the grid.
void CDlgRecPlayback::RecalcLayout() {
  // A size message can arrive before both children have windows. It is ignored here, and
  // OnInitDialog calls this again once they exist.
  if (m_pPaneView == nullptr || !m_pPaneView->GetSafeHwnd() || m_pControl == nullptr || !m_pControl->GetSafeHwnd()) {
    return;
  }
  CRect client;
  GetClientRect(&client);
  int width = client.Width();
  // A client of 1000 x 600 gives min(1000, 800) = 800, so the left edge becomes (1000 - 800) / 2 =
  // 100.
  if (m_nKeepRatio != 0) width = std::min(width, client.Height() * 4 / 3);
  const int left = client.left + (client.Width() - width) / 2;
  const int gridHeight = std::max(client.Height() - 1 - kBarMargin, 0);
  m_pPaneView->MoveWindow(left, client.top + 1, width, gridHeight);
  m_pControl->MoveWindow(left, std::max(client.bottom - 1 - kBarHeight, 0), width, kBarHeight);
  m_pControl->AdjustPictures();
}

void CDlgRecPlayback::PlayFile(const RecFileItem* file, int channel, int startMs, int endSecond) {
  if (file == nullptr || m_pControl == nullptr) return;
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(file->info.devIdno);
  // An unknown vehicle ends the call before the mode, layout or title is touched.
  if (vehicle == nullptr) return;
  m_pControl->SetMode(CDlgRecPlaybackControl::MODE_SINGLE);
  if (m_pPaneView->GetLayoutMode() != kSingleCellMode) m_pPaneView->SetLayoutMode(kSingleCellMode);
  CString title;
  title.Format(L"%s - %s", vehicle->GetName().GetString(), vehicle->GetChannelName(channel).GetString());
  m_pPaneView->SetCellTitle(title, 0);
  CPVFrameWnd* cell = m_pPaneView->GetCell(0);
  if (cell == nullptr) return;
  cell->GetTitle()->Invalidate();
  const RecFileInfo& info = file->info;
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu() && info.location == REC_LOC_DEVICE) {
    CDlgTimeRange range(this);
    range.SetFile(&info, static_cast<unsigned>(info.beginSecond), static_cast<unsigned>(info.endSecond));
    range.SetPlaybackOptions(&m_nPlayMode1078, &m_nPlaySpeed1078);
    if (range.DoModal() != IDOK) return;
    // The options have to reach the playbacks before PlayFile starts one of them.
    m_pControl->SetPlayOptions1078(m_nPlayMode1078, m_nPlaySpeed1078);
    m_pControl->PlayFile(file, channel, static_cast<int>(range.GetBeginSecond()),
                         static_cast<int>(range.GetEndSecond()), cell->GetVideoHwnd());
  } else {
    // endSecond is on the same clock as beginSecond, while the bar wants milliseconds from the
    // start of the file: 36090 in a file that begins at 36000 becomes 90000.
    m_pControl->PlayFile(file, channel, startMs, (endSecond - info.beginSecond) * 1000, cell->GetVideoHwnd());
  }
  cell->SetMode(CELL_MODE_EMPTY);
}

void CDlgRecPlayback::ShowPicture(const wchar_t* path) {
  if (m_pPaneView != nullptr && m_pPaneView->GetSafeHwnd() != nullptr) m_pPaneView->ShowPlaybackPicture(path);
}

void CDlgRecPlayback::PlayFiles(const std::vector<RecFileItem*>& files) {
  if (files.empty() || files.front() == nullptr || m_pControl == nullptr) return;
  if (CVMgrVehicle::GetInstance()->FindByDevIdno(files.front()->info.devIdno) == nullptr) return;
  m_pControl->SetMode(CDlgRecPlaybackControl::MODE_MULTI);
  // Files beyond the bar's kCells are not played.
  const int count = std::min(static_cast<int>(files.size()), static_cast<int>(CDlgRecPlaybackControl::kCells));
  const int mode = LayoutForFiles(count);
  if (m_pPaneView->GetLayoutMode() != mode) m_pPaneView->SetLayoutMode(mode);
  for (int i = 0; i < count; ++i) {
    const RecFileItem* file = files[static_cast<size_t>(i)];
    CPVFrameWnd* cell = m_pPaneView->GetCell(i);
    // A null entry leaves its cell alone, and the files after it keep the cells of their own
    // index.
    if (file == nullptr || cell == nullptr) continue;
    // A file of one channel plays that channel; a file of all channels, cell i's.
    const int channel = file->info.channelMask != 0 ? i : file->info.channel;
    m_pControl->PlayFileInWindow(file, i, channel, (file->info.endSecond - file->info.beginSecond) * 1000,
                                 cell->GetVideoHwnd());
  }
}

bool CDlgRecPlayback::PlayLocalFile(const CString& path) {
  if (m_pControl == nullptr || m_pPaneView == nullptr) return false;
  // What played before is stopped while the cell it draws into is still in place; the layout
  // changes only afterwards.
  m_pControl->StopAll();
  if (m_pPaneView->GetLayoutMode() != kSingleCellMode) m_pPaneView->SetLayoutMode(kSingleCellMode);
  CPVFrameWnd* cell = m_pPaneView->GetCell(0);
  if (cell == nullptr || !m_pControl->PlayLocalFile(path, cell->GetVideoHwnd())) return false;
  CString name = path;
  name.Replace(L'/', L'\\');
  // "C:/rec/a.avi" is shown as "a.avi". Without a separator ReverseFind returns -1, so Mid(0)
  // keeps the whole text.
  m_pPaneView->SetCellTitle(name.Mid(name.ReverseFind(L'\\') + 1), 0);
  cell->GetTitle()->Invalidate();
  cell->SetMode(CELL_MODE_EMPTY);
  return true;
}

void CDlgRecPlayback::OnDestroy() {
  // Playback draws into windows owned by the grid, so it is stopped and the bar destroyed before
  // the grid's windows go.
  if (m_pControl != nullptr && m_pControl->GetSafeHwnd()) {
    m_pControl->StopAll();
    m_pControl->DestroyWindow();
  }
  if (m_pPaneView != nullptr && m_pPaneView->GetSafeHwnd()) m_pPaneView->DestroyWindow();
  CDialog::OnDestroy();
}
