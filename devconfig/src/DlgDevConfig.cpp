/*
 * Hosts a device tree on the left and an oil resistance page on the right in one pop-up.
 * OnCreatePopup creates both children and connects the tree to the page as its sink, and
 * OnInitDialog sizes the window from the page and places them. Closing the window ends the dialog
 * with IDCANCEL.
 */
#include "DlgDevConfig.h"

#include "DlgDevTree.h"
#include "DlgOilResistance.h"
#include "Language.h"
#include "ProgramResources.h"

namespace {

enum { kExtraWidth = 150, kExtraHeight = 50, kTreeLeft = 1, kTop = 30, kTreeWidth = 200 };
enum { kPageRightGap = 2, kPageBottomGap = 10 };

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevConfig, CDlgPopupBase)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgDevConfig::CDlgDevConfig(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDevConfig::~CDlgDevConfig() = default;

int CDlgDevConfig::OnCreatePopup(LPCREATESTRUCT) {
  m_pTree = std::make_unique<CDlgDevTree>(this);
  m_pPage = std::make_unique<CDlgOilResistance>(this);
  // The sink is set before the tree window exists, so the tree has its receiver from the start.
  m_pTree->SetSink(m_pPage.get());
  m_pTree->Create(CDlgDevTree::IDD, this);
  m_pPage->Create(CDlgOilResistance::IDD, this);
  return 0;
}

BOOL CDlgDevConfig::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  CString title;
  SetWindowText(CLanguage::GetInstance()->GetText(title, 27086));
  // The page's size from its template drives the layout. A 600 by 400 page gives a 750 by 450
  // window, and the page then moves to x 201 with width 750 - 1 - 200 - 2 = 547 and height 450 -
  // 30 - 10 = 410.
  CRect page;
  m_pPage->GetWindowRect(&page);
  const int width = page.Width() + kExtraWidth;
  const int height = page.Height() + kExtraHeight;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  m_pTree->MoveWindow(kTreeLeft, kTop, kTreeWidth, height - kTop - kPageBottomGap);
  m_pPage->MoveWindow(kTreeLeft + kTreeWidth, kTop, width - kTreeLeft - kTreeWidth - kPageRightGap,
                      height - kTop - kPageBottomGap);
  m_pTree->ShowWindow(SW_SHOW);
  m_pPage->ShowWindow(SW_SHOW);
  CenterWindow();
  return TRUE;
}

void CDlgDevConfig::OnClose() { EndDialog(IDCANCEL); }
