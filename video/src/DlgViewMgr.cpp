/*
 * Runs a modal dialog, one at a time, that shows a device tree beside a list and a combo of
 * numbered windows. OnInitDialog fills the combos before it selects the entry held in m_nWindow,
 * and registers the tree with the shared CDevCtrlMgr. Choosing another window empties the list and
 * stores the new index. OnDestroy takes the tree out of the manager again.
 */
#include "DlgViewMgr.h"

#include <algorithm>

#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "MgrDevIcon.h"
#include "PathManager.h"
#include "Language.h"

namespace {

constexpr int kViewMgrRootText = 11003;
constexpr int kViewMgrFillKind = 1;
bool g_bViewMgrOpen = false;

}  // namespace

IMPLEMENT_DYNAMIC(CDlgViewMgr, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgViewMgr, CDlgPopupBase)
ON_CBN_SELCHANGE(CDlgViewMgr::IDC_WINDOW, OnWindowChanged)
ON_MESSAGE(CDlgViewMgr::WM_LIST_BEGIN_EDIT, OnListEdit)
ON_MESSAGE(CDlgViewMgr::WM_LIST_END_EDIT, OnListEdit)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgViewMgr::CDlgViewMgr(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgViewMgr::~CDlgViewMgr() = default;

void CDlgViewMgr::OpenOnce(CWnd* parent) {
  // DoModal pumps messages, so a second request can arrive while the dialog is up; it returns here
  // without opening another.
  if (g_bViewMgrOpen) return;
  g_bViewMgrOpen = true;
  CDlgViewMgr dialog(parent);
  dialog.DoModal();
  g_bViewMgrOpen = false;
}

void CDlgViewMgr::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
  DDX_Control(pDX, IDC_LIST, m_List);
  DDX_Control(pDX, IDC_WINDOW, m_cbWindows);
  DDX_Control(pDX, IDC_PREVIEW_TYPE, m_cbTypes);
  DDX_Control(pDX, IDC_SPIN, m_spin);
}

BOOL CDlgViewMgr::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  const UINT buttons[] = {IDC_ADD, IDC_REMOVE, IDC_UP, IDC_DOWN};
  for (size_t i = 0; i < std::size(buttons); ++i) m_buttons[i].SubclassDlgItem(buttons[i], this);
  SetTexts();
  FillLists();
  m_pImages = std::make_unique<CImageList>();
  m_pImages->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(m_pImages.get(), CPathManager::GetInstance()->GetCommonFolder());
  // The tree control does not take ownership of a normal image list, so m_pImages has to stay
  // alive as long as the tree uses it.
  m_Tree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  manager->FillDeviceInfoEx(&m_Tree, LangText(kViewMgrRootText), kViewMgrFillKind);
  manager->InsertUpdateVector(&m_Tree, this, LangText(kViewMgrRootText), kViewMgrFillKind);
  m_cbWindows.SetCurSel(m_nWindow);
  m_spin.SetRange32(kMinInterval, kMaxInterval);
  SetDlgItemInt(IDC_INTERVAL, kStartInterval, FALSE);
  // SetCurSel sends no CBN_SELCHANGE, so the handler is called by hand to bring the list and
  // m_nWindow in line.
  OnWindowChanged();
  return TRUE;
}

void CDlgViewMgr::SetTexts() {
  SetWindowText(LangText(16118));
  const struct {
    UINT id;
    int text;
  } labels[] = {{1028, 16101}, {1033, 16104}, {1030, 16105}, {1032, 16106}, {1031, 16103}, {IDC_UP, 16116},
                {IDC_DOWN, 16117}};
  for (const auto& label : labels) SetDlgItemText(label.id, LangText(label.text));
}

void CDlgViewMgr::FillLists() {
  // The setting is the side of a square grid, held to 1..10: 4 gives 16 entries, and 25 is cut to
  // 10 and gives 100.
  const int n = std::clamp(CConfigSelvoINI::GetInstance()->GetShowBestViewNum(), 1, 10);
  const CString prefix = LangText(16102);
  for (int i = 1; i <= n * n; ++i) {
    CString item;
    item.Format(L"%s%d", prefix.GetString(), i);
    m_cbWindows.AddString(item);
  }
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  m_List.SetBeginEditMessage(WM_LIST_BEGIN_EDIT);
  m_List.SetEndEditMessage(WM_LIST_END_EDIT);
  const struct {
    int text;
    int width;
  } columns[] = {{16109, 60}, {16110, 80}, {16111, 50}, {16112, 50}};
  for (int i = 0; i < 4; ++i) m_List.InsertColumn(i, LangText(columns[i].text), LVCFMT_CENTER, columns[i].width);
  m_cbTypes.AddString(LangText(16107));
  m_cbTypes.AddString(LangText(16108));
  m_cbTypes.SetCurSel(1);
}

void CDlgViewMgr::OnWindowChanged() {
  m_List.DeleteAllItems();
  const int selected = m_cbWindows.GetCurSel();
  if (selected != CB_ERR) m_nWindow = selected;
}

void CDlgViewMgr::OnDestroy() {
  // The manager was given the address of m_Tree, so the tree is withdrawn before the window and
  // the member go away.
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  CDlgPopupBase::OnDestroy();
}
