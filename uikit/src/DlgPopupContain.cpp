#include "DlgPopupContain.h"

#include <map>
#include <mutex>

#include "Language.h"

IMPLEMENT_DYNAMIC(CDlgPopupContain, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgPopupContain, CDlgPopupBase)
ON_MESSAGE(CDlgPopupContain::WM_CONTAIN_CANCEL, OnContainCancel)
END_MESSAGE_MAP()

namespace {

constexpr int kContentCaptionId = 69000;

struct ContentMakers {
  std::mutex lock;
  std::map<int, CDlgPopupContain::ContentMaker> makers;
};

ContentMakers& Makers() {
  static ContentMakers makers;
  return makers;
}

CDlgPopupContain::ContentMaker MakerOf(int kind) {
  ContentMakers& all = Makers();
  std::lock_guard<std::mutex> guard(all.lock);
  const auto found = all.makers.find(kind);
  return found == all.makers.end() ? CDlgPopupContain::ContentMaker() : found->second;
}

}  // namespace

CDlgPopupContain::CDlgPopupContain(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgPopupContain::~CDlgPopupContain() { delete m_pContent; }

void CDlgPopupContain::RegisterContent(int kind, ContentMaker maker) {
  ContentMakers& all = Makers();
  std::lock_guard<std::mutex> guard(all.lock);
  all.makers[kind] = std::move(maker);
}

int CDlgPopupContain::OnCreatePopup(LPCREATESTRUCT) {
  if (m_nKind != CONTENT_ALARM_SHIELD) return 0;
  const ContentMaker maker = MakerOf(m_nKind);
  m_pContent = maker ? maker(this) : nullptr;
  if (!m_pContent) return 0;
  m_pContent->ShowWindow(SW_SHOW);
  CString caption;
  SetWindowText(CLanguage::GetInstance()->GetText(caption, kContentCaptionId));
  return 0;
}

void CDlgPopupContain::FitToContent() {
  if (!m_pContent || !m_pContent->GetSafeHwnd()) return;
  CRect content;
  m_pContent->GetClientRect(&content);
  const int width = content.Width(), height = content.Height();
  CRect window;
  GetWindowRect(&window);
  // Moving the container sizes it again; only a change of size moves it.
  if (window.Width() != width + 10 || window.Height() != height + 40) {
    SetWindowPos(nullptr, 0, 0, width + 10, height + 40, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_pContent->SetWindowPos(nullptr, 5, 30, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgPopupContain::OnSizeClient(UINT, int, int) { FitToContent(); }

// The hosted dialog is a child window: it goes with the container, and its
// object is freed once every window of the container is gone.
void CDlgPopupContain::PostNcDestroy() {
  CDlgPopupBase::PostNcDestroy();
  delete m_pContent;
  m_pContent = nullptr;
}

LRESULT CDlgPopupContain::OnContainCancel(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}
