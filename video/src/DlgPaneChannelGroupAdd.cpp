/*
 * Lets the user build channel groups by moving vehicles or single channels from a device tree on
 * one side into a group tree on the other. Each edit goes to CMgrChannelGroup at once, with the
 * preview told about channels added to or removed from a group, and the group tree is then changed
 * to match; closing the dialog undoes nothing. Groups are looked up by item text and channels by
 * their position, so both have to stay in step with the manager. The device tree is registered
 * with CDevCtrlMgr from OnInitDialog until OnDestroy.
 */
#include "DlgPaneChannelGroupAdd.h"

#include "DevBase.h"
#include "DevCtrlMgr.h"
#include "DlgDevCombobox.h"
#include "DlgPaneChannelAdd.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPanePreview.h"
#include "MgrChannelGroup.h"
#include "MgrDevIcon.h"
#include "MsgTip.h"
#include "PathManager.h"
#include "VehicleBase.h"
#include "Language.h"

namespace {

constexpr int kGroupAddFillKind = 3;
constexpr int kGroupAddRootText = 11003;
constexpr int kGroupAddMenu = 135;
constexpr int kGroupAddSubMenu = 18;
constexpr int kChannelItemImage = 5;

void MakeGroupAddImages(std::unique_ptr<CImageList>& images) {
  images = std::make_unique<CImageList>();
  images->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(images.get(), CPathManager::GetInstance()->GetCommonFolder());
}

// The icon index is what tells the kinds of node in the device tree apart; OnAddToGroup relies on
// it before it reads the item data.
bool IsVehicleImage(int image) {
  return image >= CDevCtrlMgr::IMAGE_FIRST_VEHICLE && image <= CDevCtrlMgr::IMAGE_LAST_VEHICLE;
}

bool IsChannelImage(int image) {
  return image >= CDevCtrlMgr::IMAGE_FIRST_CHANNEL && image <= CDevCtrlMgr::IMAGE_LAST_CHANNEL;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgPaneChannelGroupAdd, CDlgPopupBase)

BEGIN_MESSAGE_MAP(CDlgPaneChannelGroupAdd, CDlgPopupBase)
ON_BN_CLICKED(CDlgPaneChannelGroupAdd::IDC_ADD_TO_GROUP, OnAddToGroup)
ON_BN_CLICKED(CDlgPaneChannelGroupAdd::IDC_REMOVE_FROM_GROUP, OnRemoveFromGroup)
ON_BN_CLICKED(CDlgPaneChannelGroupAdd::IDC_ADD_GROUP, OnAddGroup)
ON_COMMAND(CDlgPaneChannelGroupAdd::ID_ADD_GROUP, OnAddGroup)
ON_COMMAND(CDlgPaneChannelGroupAdd::ID_DELETE_GROUP, OnRemoveFromGroup)
ON_COMMAND(CDlgPaneChannelGroupAdd::ID_DELETE_CHANNEL, OnRemoveFromGroup)
ON_NOTIFY(NM_RCLICK, CDlgPaneChannelGroupAdd::IDC_GROUP_TREE, OnGroupTreeRightClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPaneChannelGroupAdd::CDlgPaneChannelGroupAdd(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

CDlgPaneChannelGroupAdd::~CDlgPaneChannelGroupAdd() = default;

void CDlgPaneChannelGroupAdd::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  // Binds the tree members to their windows, which has to happen before OnInitDialog gives them
  // images and fills them.
  DDX_Control(pDX, IDC_VEHICLE_TREE, m_vehicleTree);
  DDX_Control(pDX, IDC_GROUP_TREE, m_groupTree);
}

BOOL CDlgPaneChannelGroupAdd::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  SetWindowText(LangText(66005));
  m_btnAdd.SubclassDlgItem(IDC_ADD_TO_GROUP, this);
  m_btnRemove.SubclassDlgItem(IDC_REMOVE_FROM_GROUP, this);
  m_btnAddGroup.SubclassDlgItem(IDC_ADD_GROUP, this);
  m_btnAddGroup.SetWindowText(LangText(66002));
  SetDlgItemText(1225, LangText(66006));
  SetDlgItemText(1267, LangText(66007));
  SetDlgItemText(1278, LangText(66017));
  MakeGroupAddImages(m_pVehicleImages);
  MakeGroupAddImages(m_pGroupImages);
  m_vehicleTree.SetImageList(m_pVehicleImages.get(), TVSIL_NORMAL);
  m_groupTree.SetImageList(m_pGroupImages.get(), TVSIL_NORMAL);
  CDevCtrlMgr* manager = CDevCtrlMgr::GetInstance();
  // Registers the tree with the device manager, so OnDestroy must take it out again before the
  // control goes away. The root text and fill kind are the same as in the fill below.
  manager->InsertUpdateVector(&m_vehicleTree, this, LangText(kGroupAddRootText), kGroupAddFillKind);
  // Only this window's own tree: refilling every bound one would collapse the
  // device pane's tree and drop its online counts and ticks.
  manager->FillDeviceInfoEx(&m_vehicleTree, LangText(kGroupAddRootText), kGroupAddFillKind);
  CMgrChannelGroup::GetInstance()->FillTree(&m_groupTree);
  m_pSearch = std::make_unique<CDlgDevCombobox>(this);
  m_pSearch->Create(CDlgDevCombobox::IDD, this);
  CRect place;
  // A placeholder control in the template marks where the search box goes. Its rectangle comes in
  // screen coordinates and is converted, since MoveWindow places a child in its parent's client
  // area.
  GetDlgItem(IDC_SEARCH_PLACE)->GetWindowRect(&place);
  ScreenToClient(&place);
  m_pSearch->MoveWindow(&place);
  m_pSearch->ShowWindow(SW_SHOW);
  return TRUE;
}

LRESULT CDlgPaneChannelGroupAdd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The search box reports the vehicle to show in wParam; the message ends here and does not reach
  // the base class.
  if (message == WM_DEVCOMBO_LOCATE) {
    SelectVehicle(static_cast<int>(wParam));
    return 0;
  }
  return CDlgPopupBase::WindowProc(message, wParam, lParam);
}

void CDlgPaneChannelGroupAdd::SelectVehicle(int vehicleId) {
  // An id of -1 stands for no vehicle. An id that is not in the tree, or that leads to the root,
  // also leaves the selection as it was.
  if (vehicleId == -1) return;
  const HTREEITEM item = CDevCtrlMgr::GetInstance()->FindTreeItem(&m_vehicleTree, vehicleId);
  if (item == nullptr || item == m_vehicleTree.GetRootItem()) return;
  m_vehicleTree.SetFocus();
  m_vehicleTree.SelectItem(item);
  m_vehicleTree.SetItemState(item, 0xF000, 0xF000);
  m_vehicleTree.EnsureVisible(item);
}

// The tree has two levels, so an item with a parent is a channel and its parent is the group; an
// item without one is the group itself. Null means nothing is selected.
HTREEITEM CDlgPaneChannelGroupAdd::GetSelectedGroupItem() {
  const HTREEITEM item = m_groupTree.GetSelectedItem();
  if (item == nullptr) return nullptr;
  const HTREEITEM parent = m_groupTree.GetParentItem(item);
  return parent != nullptr ? parent : item;
}

CString CDlgPaneChannelGroupAdd::GetSelectedGroupName() {
  const HTREEITEM group = GetSelectedGroupItem();
  return group != nullptr ? m_groupTree.GetItemText(group) : CString();
}

// Adds one channel to the manager, then to a running poll, then to the tree. When the manager
// refuses it, the other two are left alone, so the tree shows no entry the group lacks.
bool CDlgPaneChannelGroupAdd::AddChannelItem(HTREEITEM group, CVehicleBase* vehicle, int channel) {
  const CString name = m_groupTree.GetItemText(group);
  // A group holds channels by device: the vehicle's own id may be another device's.
  const int devId = vehicle->GetMainDevId();
  if (!CMgrChannelGroup::GetInstance()->AddChannel(name, devId, channel)) return false;
  if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) {
    preview->AddPollingChannel(DevChannel{devId, channel}, name);
  }
  CDevBase* device = vehicle->GetMainDevice();
  const CString channelName = device != nullptr ? device->GetChannelName(channel) : CString();
  // Added at the end so that the item's position can serve as the channel's index in the group.
  // Vehicle "Bus 7" with channel "Front" reads "Bus 7 - Front"; without a main device the part
  // after the dash is empty.
  m_groupTree.InsertItem(vehicle->GetName() + L" - " + channelName, kChannelItemImage, kChannelItemImage, group,
                         TVI_LAST);
  return true;
}

void CDlgPaneChannelGroupAdd::OnAddToGroup() {
  if (m_groupTree.GetRootItem() == nullptr) {
    ShowMsgTipById(L"", 66008, 0);
    return;
  }
  const HTREEITEM group = GetSelectedGroupItem();
  const HTREEITEM item = m_vehicleTree.GetSelectedItem();
  if (group == nullptr) {
    ShowMsgTipById(L"", 66011, 0);
    return;
  }
  // With nothing selected the image stays at -1, which is no icon index, so the code ends at the
  // tip in the last branch.
  int image = -1, selected = -1;
  if (item != nullptr) m_vehicleTree.GetItemImage(item, image, selected);
  bool added = false;
  if (IsVehicleImage(image)) {
    auto* vehicle = reinterpret_cast<CVehicleBase*>(m_vehicleTree.GetItemData(item));
    const int channels = vehicle != nullptr ? vehicle->GetChannelCount() : 0;
    // The |= calls AddChannelItem for every channel, whatever the earlier results; a short-circuit
    // || would stop after the first success. A vehicle with 4 channels is tried with 0 to 3.
    for (int channel = 0; channel < channels; ++channel) added |= AddChannelItem(group, vehicle, channel);
  } else if (IsChannelImage(image) && IsChannelImage(selected)) {
    const HTREEITEM parent = m_vehicleTree.GetParentItem(item);
    // A channel item's data is its channel number, and the vehicle pointer sits on its parent. The
    // root is ruled out so that its data is not read as a vehicle.
    auto* vehicle = parent != nullptr && parent != m_vehicleTree.GetRootItem()
                        ? reinterpret_cast<CVehicleBase*>(m_vehicleTree.GetItemData(parent))
                        : nullptr;
    if (vehicle != nullptr) added = AddChannelItem(group, vehicle, static_cast<int>(m_vehicleTree.GetItemData(item)));
    // Moves on to the next channel, so repeated clicks add neighbouring channels one after
    // another, even past one that was refused.
    if (const HTREEITEM next = m_vehicleTree.GetNextSiblingItem(item)) m_vehicleTree.SelectItem(next);
  } else {
    ShowMsgTipById(L"", 66009, 0);
    return;
  }
  if (added) m_groupTree.Expand(group, TVE_EXPAND);
  m_bChanged = 1;
}

// Serves the button and both delete commands: a selected channel is taken out of its group, a
// selected group is deleted after confirmation.
void CDlgPaneChannelGroupAdd::OnRemoveFromGroup() {
  if (m_groupTree.GetRootItem() == nullptr) {
    ShowMsgTipById(L"", 66010, 0);
    return;
  }
  const HTREEITEM item = m_groupTree.GetSelectedItem();
  if (item == nullptr) {
    ShowMsgTipById(L"", 66011, 0);
    return;
  }
  const HTREEITEM group = m_groupTree.GetParentItem(item);
  if (group != nullptr) {
    // Counted before anything is removed, because the preview and the group are both given this
    // position and deleting the item first would lose it.
    int position = 0;
    for (HTREEITEM sibling = m_groupTree.GetChildItem(group); sibling != nullptr && sibling != item;
         sibling = m_groupTree.GetNextSiblingItem(sibling)) {
      ++position;
    }
    CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
    const CString name = m_groupTree.GetItemText(group);
    if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->RemovePollingChannel(position, name);
    if (ChannelGroup* found = groups->FindGroup(name)) {
      found->RemoveChannelAt(position);
      // The channel is removed on the group object and not through a manager call, so saving is
      // requested here.
      groups->Save();
    }
    m_groupTree.DeleteItem(item);
  } else if (CDlgPaneChannelGroup::ConfirmDeleteGroup(m_groupTree.GetItemText(item))) {
    // The item's text is the key for the removal, so the item itself goes last.
    CMgrChannelGroup::GetInstance()->RemoveGroup(m_groupTree.GetItemText(item));
    m_groupTree.DeleteItem(item);
  }
  m_bChanged = 1;
}

void CDlgPaneChannelGroupAdd::OnAddGroup() {
  CDlgPaneChannelAdd dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // The dialog has already added the group to the manager, so just the item is missing here. Its
  // text must be the full name, since later lookups use it; selecting it makes it the target of
  // the next add.
  const HTREEITEM item = m_groupTree.InsertItem(dialog.GetFullName(), TVI_ROOT, TVI_LAST);
  m_groupTree.SelectItem(item);
  m_bChanged = 1;
}

void CDlgPaneChannelGroupAdd::OnGroupTreeRightClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  CMenu resource;
  if (!resource.LoadMenuW(kGroupAddMenu)) return;
  CMenu* menu = resource.GetSubMenu(kGroupAddSubMenu);
  if (menu == nullptr) return;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  CPoint point;
  GetCursorPos(&point);
  if (m_groupTree.GetRootItem() != nullptr) {
    CPoint client = point;
    m_groupTree.ScreenToClient(&client);
    // A right click does not by itself move the selection, so the item under the cursor is
    // selected first and the menu commands act on it. Below the last item the hit test gives null,
    // which clears the selection.
    m_groupTree.SelectItem(m_groupTree.HitTest(client, nullptr));
    const HTREEITEM selected = m_groupTree.GetSelectedItem();
    if (selected != nullptr && m_groupTree.GetParentItem(selected) != nullptr) {
      menu->AppendMenu(MF_STRING, ID_DELETE_CHANNEL, LangText(66013));
      menu->AppendMenu(MF_STRING, ID_ADD_GROUP, LangText(66002));
    } else {
      menu->AppendMenu(MF_STRING, ID_ADD_GROUP, LangText(66002));
      menu->AppendMenu(MF_STRING, ID_DELETE_GROUP, LangText(66012));
    }
  } else {
    menu->AppendMenu(MF_STRING, ID_ADD_GROUP, LangText(66002));
  }
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgPaneChannelGroupAdd::OnDestroy() {
  // Ends the registration made in OnInitDialog while the tree window still exists, so the device
  // manager is not left with a dead control.
  CDevCtrlMgr::GetInstance()->RemoveCtrl(&m_vehicleTree);
  if (m_pSearch && m_pSearch->GetSafeHwnd()) m_pSearch->DestroyWindow();
  CDlgPopupBase::OnDestroy();
}
