/*
 * Lets the user pick from the device tree and leaves the answer in members: a list of ticked
 * vehicles, or one id with an optional channel. OnInitDialog fills the tree and registers it with
 * CDevCtrlMgr, so the tree has to be taken off again with RemoveCtrl, which OnDestroy does however
 * the dialog ends. Locate and select messages reach WindowProc and move the selection to a
 * vehicle. OnOK stores the answer before EndDialog, so the caller can read it once the dialog has
 * closed.
 */
#include "DlgDevList.h"

#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "DevGroup.h"
#include "DlgDevCombobox.h"
#include "DlgWaiting.h"
#include "DrawHelpers.h"
#include "Language.h"
#include "ProgramResources.h"
#include "UIManager.h"
#include "VehicleBase.h"

namespace {

constexpr int kRootCaption = 11003;
// The fill kind is a set of bits: OnInitDialog ORs them, so vehicles with their channels give 1 |
// 2 = 3.
constexpr int kFillVehicles = 1;
constexpr int kFillChannels = 2;
constexpr DWORD kWaitingTimeoutMs = 100000;
constexpr int kSearchBoxNarrower = 14;
constexpr COLORREF kDefaultHeadText = 0xFFFFFF;

bool IsGroupItem(int image, int selected) {
  return image == CDevCtrlMgr::IMAGE_GROUP && selected == CDevCtrlMgr::IMAGE_GROUP;
}

bool IsChannelItem(int image, int selected) {
  return CDevCtrlMgr::IsChannelImage(image) && CDevCtrlMgr::IsChannelImage(selected);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDevList, CDlgPopupBase)
ON_WM_DESTROY()
ON_NOTIFY(NM_DBLCLK, IDC_TREE, OnDblClickTree)
END_MESSAGE_MAP()

CDlgDevList::CDlgDevList(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDevList::~CDlgDevList() = default;

void CDlgDevList::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PLACE, m_Place);
  DDX_Control(pDX, IDC_TREE, m_Tree);
  DDX_Control(pDX, IDOK, m_btnOK);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_FRAME, m_Frame);
}

BOOL CDlgDevList::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnOK.SetImages();
  m_btnCancel.SetImages();
  CenterCtrlsAtBottom(m_hWnd, {&m_btnOK, &m_btnCancel});
  SetWindowTextW(LangText(10015));
  m_btnOK.SetWindowTextW(LangText(10001));
  m_btnCancel.SetWindowTextW(LangText(10003));
  CDlgWaiting::GetInstance()->ShowWaitingWindow(kWaitingTimeoutMs, TRUE);
  // A tree control does not own its image lists, so the dialog has to keep both alive for as long
  // as the tree paints.
  m_pImages = std::make_unique<CImageList>();
  m_pStateImages = std::make_unique<CImageList>();
  CDevCtrlMgr::SetupPickerTree(&m_Tree, m_pImages.get(), m_pStateImages.get(), m_bCheckBox);
  const int fillKind = (m_bShowVehicles ? kFillVehicles : 0) | (m_bShowChannels ? kFillChannels : 0);
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  manager->FillDeviceInfoEx(&m_Tree, LangText(kRootCaption), fillKind);
  manager->InsertUpdateVector(&m_Tree, this, LangText(kRootCaption), fillKind);
  CreateSearchBox();
  CenterWindow(GetOwner());
  CUIManager& ui = CUIManager::Instance();
  m_Frame.SetBackgroundColor(ui.GetRecSearchBkColor());
  m_Frame.SetBorderColor(ui.GetRecSearchBkColor());
  m_Frame.SetCaptionColor(ui.GetColor(L"m_dwRGBHeadCtrlTextColor", kDefaultHeadText));
  m_Frame.Invalidate();
  CDlgWaiting::GetInstance()->Show(FALSE);
  return TRUE;
}

// m_Place only marks the spot. Its rectangle comes in screen coordinates and is turned into client
// ones, because MoveWindow places a child relative to its parent.
void CDlgDevList::CreateSearchBox() {
  m_pSearch = std::make_unique<CDlgDevCombobox>(this);
  m_pSearch->Create(CDlgDevCombobox::IDD, this);
  m_pSearch->ShowWindow(SW_SHOW);
  CRect place;
  m_Place.GetWindowRect(&place);
  ScreenToClient(&place);
  place.right -= kSearchBoxNarrower;
  m_pSearch->MoveWindow(&place);
}

void CDlgDevList::GetCheckedVehicles(HTREEITEM item, std::list<int>* out) {
  CDevCtrlMgr::GetCheckedVehicles(&m_Tree, item, out);
}

// Tells the kind of the item by its picture before using the item data, which is a CDevGroup
// pointer, a CVehicleBase pointer or a plain channel number. Casting without that test would treat
// a channel number as a pointer.
void CDlgDevList::ChooseSelected() {
  const HTREEITEM item = m_Tree.GetSelectedItem();
  int image = -1;
  int selected = -1;
  if (item != nullptr) m_Tree.GetItemImage(item, image, selected);
  if (item == nullptr || item == m_Tree.GetRootItem() || IsGroupItem(image, selected)) {
    // A group is an answer only in a picker without vehicles; otherwise the root and groups leave
    // id and channel as they were.
    if (!m_bShowVehicles && item != nullptr) {
      if (auto* group = reinterpret_cast<CDevGroup*>(m_Tree.GetItemData(item))) m_nChosenId = group->GetInfo()->nID;
    }
  } else if (IsChannelItem(image, selected)) {
    // A channel item holds just its number, so the vehicle is read from the parent: channel 2
    // under vehicle 57 gives id 57 and channel 2.
    const HTREEITEM parent = m_Tree.GetParentItem(item);
    auto* vehicle = parent != nullptr ? reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(parent)) : nullptr;
    if (vehicle != nullptr) m_nChosenId = vehicle->GetId();
    m_nChosenChannel = static_cast<int>(m_Tree.GetItemData(item));
  } else if (auto* vehicle = reinterpret_cast<CVehicleBase*>(m_Tree.GetItemData(item))) {
    m_nChosenId = vehicle->GetId();
    m_nChosenChannel = -1;
  }
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
}

void CDlgDevList::OnOK() {
  if (m_bCheckBox) {
    m_lstChecked.clear();
    GetCheckedVehicles(m_Tree.GetRootItem(), &m_lstChecked);
  } else {
    ChooseSelected();
  }
  if (CConfigSelvoINI::GetInstance()->IsOpenDbMenu()) {
    // SendMessage returns after the parent has handled the id, so the parent acts while the picker
    // is still open.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_DEVLIST_RESULT, static_cast<WPARAM>(m_nChosenId), 0);
  }
  EndDialog(IDOK);
}

void CDlgDevList::OnCancel() {
  if (!m_bCheckBox) CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  EndDialog(IDCANCEL);
}

void CDlgDevList::OnDblClickTree(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // With tick boxes a double click must not close the picker, since the answer is the set of
  // ticks.
  if (m_bCheckBox) return;
  const HTREEITEM item = m_Tree.GetSelectedItem();
  if (item == nullptr) return;
  int image = -1;
  int selected = -1;
  m_Tree.GetItemImage(item, image, selected);
  if (CDevCtrlMgr::IsVehicleImage(image) || IsChannelItem(image, selected)) OnOK();
}

void CDlgDevList::LocateVehicle(int vehicleId) {
  if (vehicleId == -1) return;
  const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&m_Tree, vehicleId);
  if (item == nullptr) return;
  m_Tree.SelectItem(item);
  m_Tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
  m_Tree.EnsureVisible(item);
}

LRESULT CDlgDevList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVCOMBO_LOCATE || message == WM_DEVCOMBO_SELECT) {
    LocateVehicle(static_cast<int>(wParam));
    return 0;
  }
  return CDlgPopupBase::WindowProc(message, wParam, lParam);
}

// WM_DESTROY reaches the dialog before its children are destroyed, so the tree still has a window
// when it is taken off the manager.
void CDlgDevList::OnDestroy() {
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_Tree);
  // The box's object goes with the picker's: its window may still be on its way down.
  if (m_pSearch && m_pSearch->GetSafeHwnd()) m_pSearch->DestroyWindow();
  CDlgPopupBase::OnDestroy();
}
