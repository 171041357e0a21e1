/*
 * Embeds a device tree in another window, with optional tick boxes and channels. OnInitDialog
 * fills the tree and registers it with CDevCtrlMgr, and OnDestroy takes it off again. An optional
 * sink follows the selection: it is asked to save the old vehicle before the selection moves and
 * is told the new one afterwards. The flags have to be set before Create, which runs OnInitDialog.
 */
#include "DlgDevTree.h"

#include <algorithm>

#include "DevConfigBase.h"
#include "DevCtrlMgr.h"
#include "Language.h"
#include "ProgramResources.h"
#include "VehicleBase.h"

namespace {

constexpr int kRootCaption = 11003;
constexpr int kFillVehicles = 1;
constexpr int kFillVehiclesAndChannels = 3;
// The state image index sits 12 bits up in the item state, and index 2 is the ticked box: 2 << 12
// = 0x2000.
constexpr UINT kChecked = 0x2000;

CString RootCaption() {
  CString text;
  return CLanguage::GetInstance()->GetText(text, kRootCaption);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevTree, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(TVN_SELCHANGING, IDC_TREE, OnSelChanging)
ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnSelChanged)
END_MESSAGE_MAP()

CDlgDevTree::CDlgDevTree(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

CDlgDevTree::~CDlgDevTree() = default;

std::unique_ptr<CDlgDevTree> CDlgDevTree::CreateChecked(CWnd* parent) {
  auto tree = std::make_unique<CDlgDevTree>(parent);
  tree->SetCheckBox(1);
  tree->SetCheckTopItem(1);
  tree->Create(IDD, parent);
  tree->ShowWindow(SW_SHOW);
  return tree;
}

// Fills the column between the box and the button. With the box ending at 30, gaps of 4 and 6 and
// the button at 200, the tree starts at 34 and is 200 - 6 - 34 = 160 high. Without a gap below the
// box it starts at the box's own top. A negative height becomes 0.
void CDlgDevTree::PlaceInColumn(const CWnd& box, std::optional<int> gapBelowBox, const CWnd& button,
                                int gapAboveButton) {
  CWnd* parent = GetParent();
  if (parent == nullptr || !GetSafeHwnd() || !box.GetSafeHwnd() || !button.GetSafeHwnd()) return;
  CRect boxRect;
  box.GetWindowRect(&boxRect);
  parent->ScreenToClient(&boxRect);
  CRect buttonRect;
  button.GetWindowRect(&buttonRect);
  parent->ScreenToClient(&buttonRect);
  const int top = gapBelowBox ? boxRect.bottom + *gapBelowBox : boxRect.top;
  MoveWindow(boxRect.left, top, boxRect.Width(), std::max(buttonRect.top - gapAboveButton - top, 0));
}

void CDlgDevTree::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
}

BOOL CDlgDevTree::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pImages = std::make_unique<CImageList>();
  m_pStateImages = std::make_unique<CImageList>();
  CDevCtrlMgr::SetupPickerTree(&m_Tree, m_pImages.get(), m_pStateImages.get(), m_bCheckBox);
  const int fillKind = m_bShowChannels ? kFillVehiclesAndChannels : kFillVehicles;
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  manager->FillDeviceInfoEx(&m_Tree, RootCaption(), fillKind);
  manager->InsertUpdateVector(&m_Tree, this, RootCaption(), fillKind);
  HTREEITEM top = m_Tree.GetRootItem();
  if (m_bCheckBox && m_bCheckTopItem && top != nullptr) m_Tree.SetItemState(top, kChecked, TVIS_STATEIMAGEMASK);
  CRect client;
  GetClientRect(&client);
  m_Tree.MoveWindow(&client);
  return TRUE;
}

void CDlgDevTree::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_Tree.GetSafeHwnd()) m_Tree.MoveWindow(0, 0, cx, cy);
}

void CDlgDevTree::OnDestroy() {
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  CDialog::OnDestroy();
}

// A nonzero result stops the change, so a failed SaveDevice keeps the selection where it is.
void CDlgDevTree::OnSelChanging(NMHDR*, LRESULT* pResult) {
  *pResult = m_nSelectedId != -1 && m_pSink != nullptr && !m_pSink->SaveDevice(m_nSelectedId);
}

void CDlgDevTree::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemNew.hItem;
  int image = -1;
  int selected = -1;
  if (item != nullptr) m_Tree.GetItemImage(item, image, selected);
  auto* vehicle = item != nullptr ? reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(item)) : nullptr;
  // The picture is tested before the pointer is used, because a channel's item data is a number.
  // Anything but a vehicle is reported as -1, which also makes the next OnSelChanging skip the
  // save.
  m_nSelectedId = CDevCtrlMgr::IsVehicleImage(image) && vehicle != nullptr ? vehicle->GetId() : -1;
  if (m_pSink != nullptr) m_pSink->SelectDevice(m_nSelectedId);
}

void CDlgDevTree::GetCheckedVehicles(HTREEITEM item, std::list<int>* out) {
  CDevCtrlMgr::GetCheckedVehicles(&m_Tree, item, out);
}
