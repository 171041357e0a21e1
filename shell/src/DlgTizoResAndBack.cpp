/*
 * Shows a pair of buttons for switching between the track page and the record page. Each instance
 * is built for one mode, and SelectByMode latches the button of that mode. A click goes through
 * SwitchTo to the top bar, which does the actual switch.
 */
#include "DlgTizoResAndBack.h"

#include "DlgTopTag.h"
#include "Language.h"
#include "LayoutMgr.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "TrakonDlg.h"
#include "UIManager.h"

namespace {

constexpr COLORREF kCaptionNormal = RGB(255, 255, 255);
constexpr COLORREF kCaptionHover = RGB(243, 250, 51);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgTizoResAndBack, CDialog)
ON_WM_ERASEBKGND()
ON_BN_CLICKED(IDC_TRACK, OnTrack)
ON_BN_CLICKED(IDC_RECORD, OnRecord)
END_MESSAGE_MAP()

CDlgTizoResAndBack::CDlgTizoResAndBack(int mode, CWnd* pParent) : CDialog(IDD, pParent), m_nMode(mode) {
  RegisterProgramResources();
}

void CDlgTizoResAndBack::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRACK, m_btnTrack);
  DDX_Control(pDX, IDC_RECORD, m_btnRecord);
}

BOOL CDlgTizoResAndBack::OnInitDialog() {
  CDialog::OnInitDialog();
  const CString folder = GetCurThemeFolder();
  const struct {
    CCxButton* button;
    int caption;
  } buttons[] = {{&m_btnTrack, 69301}, {&m_btnRecord, 69311}};
  for (const auto& entry : buttons) {
    entry.button->SetImages(folder + L"btn_tizo_track_res_normal.jpg", folder + L"btn_tizo_track_res_over.jpg");
    CString caption;
    entry.button->SetText(CLanguage::GetInstance()->GetText(caption, entry.caption));
    entry.button->SetNormalTextColor(kCaptionNormal);
    entry.button->SetHoverTextColor(kCaptionHover);
  }
  SelectByMode();
  return TRUE;
}

BOOL CDlgTizoResAndBack::OnEraseBkgnd(CDC* pDC) {
  CUIManager::Instance().DrawRecSearchBk(pDC, this);
  // TRUE tells Windows the background is done, so it is not erased again over the drawing.
  return TRUE;
}

void CDlgTizoResAndBack::SelectByMode() {
  m_btnTrack.SetLatched(m_nMode == MODE_TRACK);
  m_btnRecord.SetLatched(m_nMode != MODE_TRACK);
}

void CDlgTizoResAndBack::OnTrack() { SwitchTo(MODE_TRACK); }

void CDlgTizoResAndBack::OnRecord() { SwitchTo(MODE_RECORD); }

void CDlgTizoResAndBack::SwitchTo(int tab) {
  // The latches go back to this pane's own mode, whichever button was clicked, because the pane
  // belongs to one page and should look right when shown again.
  SelectByMode();
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgTopTag* bar = main != nullptr ? main->GetTopTag() : nullptr;
  if (bar == nullptr || !bar->GetSafeHwnd()) return;
  // The mode values double as main tab numbers, so they must stay in step with those
  // CDlgTopTag::TabButtonOf knows. Clicking the tab already shown only repaints the bar.
  if (CLayoutMgr::GetInstance()->GetLayout() != tab) bar->SwitchMainTab(tab, 0);
  bar->Invalidate();
}
