/*
 * Builds a playback dialog with one video pane above a list of files. OnInitDialog creates the
 * pane, places both parts from the client size and then adds the list columns from a table.
 */
#include "DlgPlayback.h"

#include <commctrl.h>

#include "DlgPaneView.h"
#include "Language.h"
#include "ProgramResources.h"

namespace {

constexpr int kSinglePaneMode = 1;

struct PlaybackColumn {
  int textId;  // 0: the fixed caption
  const wchar_t* caption;
  int width;
};
// The position in the table is the column index in the list. The last two columns have width 0, so
// they exist but are not visible.
constexpr PlaybackColumn kPlaybackColumns[] = {
    {27035, nullptr, 60}, {27013, nullptr, 135}, {27003, nullptr, 90}, {27016, nullptr, 90},
    {27018, nullptr, 80}, {27076, nullptr, 80},  {27022, nullptr, 80}, {27020, nullptr, 90},
    {27017, nullptr, 200}, {0, L"Relation", 0},  {0, L"Status", 0},
};

}  // namespace

CDlgPlayback::CDlgPlayback(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

// Defined here, where CDlgPaneView is complete, so that the unique_ptr can delete it.
CDlgPlayback::~CDlgPlayback() = default;

void CDlgPlayback::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FILES, m_lstFiles);
}

BOOL CDlgPlayback::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pPaneView = std::make_unique<CDlgPaneView>(this);
  // The kind is set before Create, so the pane already knows it while its window is being set up.
  m_pPaneView->SetViewKind(VIEW_KIND_PLAYBACK);
  m_pPaneView->Create(CDlgPaneView::IDD, this);
  m_pPaneView->SetLayoutMode(kSinglePaneMode);
  CRect client;
  GetClientRect(&client);
  m_pPaneView->MoveWindow(1, 1, client.Width() - kRightMargin, client.Height() - kBottomMargin);
  m_pPaneView->ShowWindow(SW_SHOW);
  // With client height H and margin B, the pane ends at H - B + 1 and the list runs from H - B + 2
  // to H - 1, which leaves one pixel between them and one below.
  m_lstFiles.MoveWindow(1, client.Height() - kBottomMargin + 2, client.Width() - 2, kBottomMargin - 3);
  SetWindowTextW(LangText(27056));
  InitFileList();
  return TRUE;
}

void CDlgPlayback::InitFileList() {
  m_lstFiles.SetExtendedStyle(m_lstFiles.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  int column = 0;
  for (const PlaybackColumn& c : kPlaybackColumns) {
    // Text id 0 selects the fixed caption; other columns take their caption from the language
    // texts.
    m_lstFiles.InsertColumn(column++, c.textId != 0 ? LangText(c.textId) : CString(c.caption), LVCFMT_LEFT, c.width);
  }
}
