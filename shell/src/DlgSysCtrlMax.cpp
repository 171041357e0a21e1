/*
 * Shows a vertical strip of tab buttons and tells the parent window which one is selected. AddTab
 * must be called before the dialog is created, because OnInitDialog makes one button for each
 * recorded title, stacks them and selects key 0. Clicks arrive as command ids, which are turned
 * back into keys and passed to SelectTab.
 */
#include "DlgSysCtrlMax.h"

#include <algorithm>

#include "CxLongTextButton.h"
#include "Language.h"
#include "PathManager.h"
#include "UIManager.h"

namespace {

constexpr COLORREF kStripColor = RGB(222, 227, 233);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSysCtrlMax, CDialog)
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_COMMAND_RANGE(CDlgSysCtrlMax::ID_TAB_FIRST, CDlgSysCtrlMax::ID_TAB_LAST, OnTabClicked)
END_MESSAGE_MAP()

CDlgSysCtrlMax::CDlgSysCtrlMax(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgSysCtrlMax::~CDlgSysCtrlMax() {
  // The map owns the buttons that OnInitDialog creates with new.
  for (auto& entry : m_mapTabs) delete entry.second;
}

// Adding a key twice keeps the later text. ID_TAB_FIRST plus the key must not pass ID_TAB_LAST, or
// clicks on that tab are not routed.
void CDlgSysCtrlMax::AddTab(int key, int textId) { m_mapTitles[key] = textId; }

BOOL CDlgSysCtrlMax::OnInitDialog() {
  CDialog::OnInitDialog();
  const CString theme = CPathManager::GetInstance()->GetThemeFolder();
  const CString normal = theme + L"playback_tab.jpg";
  const CString over = theme + L"playback_tab_over.jpg";
  // The tab pictures are those of the record search tabs, and so are their text colours.
  CUIManager& ui = CUIManager::Instance();
  for (const auto& [key, textId] : m_mapTitles) {
    auto* tab = new CCxLongTextButton;
    // The 10 by 10 rectangle is provisional; StackTabs sets the final width and position.
    tab->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 10, 10), this, ID_TAB_FIRST + key);
    tab->SetImages(normal, over, over);
    tab->SetText(LangText(textId));
    tab->SetNormalTextColor(ui.GetColor(L"m_RecSearchInfoRgbNormal", RGB(255, 255, 255)));
    tab->SetHoverTextColor(ui.GetColor(L"m_RecSearchInfoRgbOver", RGB(30, 202, 255)));
    tab->ShowWindow(SW_SHOW);
    m_mapTabs[key] = tab;
  }
  StackTabs();
  // This already sends the selection message, so the parent has to be ready for it before the
  // strip is created.
  SelectTab(0);
  return TRUE;
}

// The tabs are stacked from the top at one width: the picture's, or wider
// when a caption needs it (the pictures stretch).
void CDlgSysCtrlMax::StackTabs() {
  constexpr int kCaptionMargin = 16;
  int width = 0;
  for (const auto& entry : m_mapTabs) {
    CCxLongTextButton* tab = entry.second;
    CRect client;
    tab->GetClientRect(&client);
    CString caption;
    tab->GetWindowText(caption);
    CClientDC dc(tab);
    // The caption has to be measured in the button's own font, not the default one of the device
    // context.
    CFont* old = dc.SelectObject(tab->GetFont());
    // A 120 pixel client area with a 130 pixel caption gives 146. All tabs are measured before the
    // first is moved, since they share the widest result.
    width = std::max({width, static_cast<int>(client.Width()), static_cast<int>(dc.GetTextExtent(caption).cx) + kCaptionMargin});
    dc.SelectObject(old);
  }
  int top = 0;
  for (const auto& entry : m_mapTabs) {
    CRect client;
    entry.second->GetClientRect(&client);
    entry.second->MoveWindow(0, top, width, client.Height());
    top += client.Height();
  }
}

// Changes only the look and sends nothing to the parent. A key without a tab unlatches them all.
void CDlgSysCtrlMax::SetTabSelected(int key) {
  for (auto& [tabKey, tab] : m_mapTabs) {
    tab->SetLatched(tabKey == key ? TRUE : FALSE);
    tab->Invalidate();
  }
}

void CDlgSysCtrlMax::SelectTab(int key) {
  SetTabSelected(key);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_SYSSET_TAB_SELECTED, static_cast<WPARAM>(key), 0);
}

void CDlgSysCtrlMax::OnTabClicked(UINT nID) { SelectTab(static_cast<int>(nID) - ID_TAB_FIRST); }

int CDlgSysCtrlMax::GetTabWidth() const {
  // There are no buttons before OnInitDialog. Afterwards the first one speaks for all, as
  // StackTabs gives them one width.
  if (m_mapTabs.empty()) return 0;
  CRect client;
  m_mapTabs.begin()->second->GetClientRect(&client);
  return client.Width();
}

CCxLongTextButton* CDlgSysCtrlMax::GetTab(int key) const {
  const auto found = m_mapTabs.find(key);
  return found != m_mapTabs.end() ? found->second : nullptr;
}

BOOL CDlgSysCtrlMax::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, kStripColor);
  return TRUE;
}

// The window system still sends the buttons WM_DESTROY after the strip's
// own: their objects go with the strip's object.
void CDlgSysCtrlMax::OnDestroy() {
  m_mapTitles.clear();
  CDialog::OnDestroy();
}
