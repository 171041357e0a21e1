#include "DlgDevTree.h"

#include "DevCtrlMgr.h"
#include "Language.h"
#include "MgrDevIcon.h"
#include "PathManager.h"
#include "ProgramResources.h"
#include "VehicleBase.h"

namespace {

constexpr int kRootCaption = 11003;
constexpr int kFillVehicles = 1;
constexpr UINT kChecked = 0x2000;

bool IsVehicleImage(int image) {
  return image >= CDevCtrlMgr::IMAGE_FIRST_VEHICLE && image <= CDevCtrlMgr::IMAGE_LAST_VEHICLE;
}

CString RootCaption() {
  CString text;
  return CLanguage::GetInstance()->GetText(text, kRootCaption);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevTree, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgDevTree::CDlgDevTree(CWnd* pParent) : CDialog(IDD, pParent), m_bCheckBox(0), m_bCheckTopItem(1) {
  RegisterProgramResources();
}

CDlgDevTree::~CDlgDevTree() = default;

void CDlgDevTree::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TREE, m_Tree);
}

BOOL CDlgDevTree::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pImages = std::make_unique<CImageList>();
  m_pImages->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(m_pImages.get(), CPathManager::GetInstance()->GetCommonFolder());
  m_Tree.SetImageList(m_pImages.get(), TVSIL_NORMAL);
  if (m_bCheckBox) {
    m_Tree.SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, TVS_EX_CHECKDESCENDANTS);
    m_Tree.ModifyStyle(0, TVS_CHECKBOXES);
  } else {
    m_Tree.SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, 0);
    m_Tree.ModifyStyle(TVS_CHECKBOXES, 0);
  }
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  manager->FillDeviceInfoEx(&m_Tree, RootCaption(), kFillVehicles);
  manager->InsertUpdateVector(&m_Tree, this, RootCaption(), kFillVehicles);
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

void CDlgDevTree::GetCheckedVehicles(HTREEITEM item, std::list<int>* out) {
  if (out == nullptr) return;
  for (HTREEITEM child = m_Tree.GetChildItem(item); child != nullptr; child = m_Tree.GetNextSiblingItem(child)) {
    int image = 0;
    int selected = 0;
    m_Tree.GetItemImage(child, image, selected);
    if (!IsVehicleImage(image)) {
      GetCheckedVehicles(child, out);
      continue;
    }
    if (m_Tree.GetItemState(child, TVIS_STATEIMAGEMASK) != kChecked) continue;
    if (auto* vehicle = reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(child))) out->push_back(vehicle->GetId());
  }
}
