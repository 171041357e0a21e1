/*
 * Fills the registered trees with groups, vehicles and channels and later keeps their pictures,
 * order and network icons in step with the vehicles. A fill reads two cached layouts, groups by
 * parent and vehicles by group, which are built on first need and dropped once the registries'
 * counts differ. Vehicle and channel nodes go in with picture -1, so the tree asks
 * TreeImageCallback for the picture when it needs one. A node's data is a group pointer, a vehicle
 * pointer or a channel number, so its type or picture has to be checked before the data is used.
 */
#include "DevCtrlMgr.h"

#include <afxcmn.h>

#include <algorithm>
#include <cstring>

#include "AutoLock.h"
#include "ConfigSelvoINI.h"
#include "DevGroup.h"
#include "DevTreeCtrl.h"
#include "LogWriter.h"
#include "MgrDevIcon.h"
#include "PathManager.h"
#include "SvrVersion.h"
#include "VMgrGroup.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "VekClientApp.h"
#include "VideoRecord.h"
#include "WndTree.h"

namespace {

constexpr UINT kRootState = 0x10;
constexpr UINT kCheckMask = 0xF000;
constexpr int kNetworkIconSize = 16;
// The tree's list of extra pictures, drawn after the label.
constexpr int kExtraImageList = 1;
constexpr int kMaxNetworkType = 5;
constexpr int kNetworkTypesPerLevel = 6;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Offsets into the 104-byte GPS state record.
constexpr size_t kSignalWordOffset = 44;
constexpr size_t kNetworkWordOffset = 48;
constexpr size_t kVideoLostWordOffset = 56;

// Copies the word with memcpy, so the offset need not suit the alignment of a uint32_t. A vehicle
// without a state record yields 0, which the callers read as level 0, type 0 and no lost video.
uint32_t StateWord(CVehicleBase* vehicle, size_t offset) {
  const _GPSVehicleState* state = vehicle->GetGpsState();
  uint32_t word = 0;
  if (state != nullptr) memcpy(&word, reinterpret_cast<const uint8_t*>(state) + offset, sizeof(word));
  return word;
}

// A UTF-16 code unit for the order of names: characters beyond the basic
// plane start with a lead surrogate, which sorts below U+E000.
uint32_t CodeUnitOrder(wchar_t c) {
  // A 16-bit wchar_t leaves through the first return unchanged. With a wider one, U+1F600 gives
  // 0xD800 + (0xF600 >> 10) = 0xD83D, its lead surrogate.
  const uint32_t code = static_cast<uint32_t>(c);
  if (code < 0x10000) return code;
  return 0xD800 + ((code - 0x10000) >> 10);
}

// The text goes in as an argument and not as the format, so a percent sign in it is printed as it
// stands.
void LogLine(int level, const wchar_t* text) { CLogWriter::GetInstance()->Log(level, L"%s", text); }

void SetRedraw(CWndTree* tree, BOOL redraw) {
  if (tree->GetSafeHwnd()) tree->SendMessage(WM_SETREDRAW, redraw, 0);
}

// Casts the item data unchecked. Call it for vehicle nodes, or test the type first: a channel
// node's data is a small number, a group node's another class.
CVehicleBase* VehicleOf(CWndTree* tree, HTREEITEM item) {
  return reinterpret_cast<CVehicleBase*>(tree->GetItemData(item));
}

int ItemImage(CWndTree* tree, HTREEITEM item, int* selected = nullptr) {
  int image = -1;
  int selectedImage = -1;
  tree->GetItemImage(item, image, selectedImage);
  if (selected != nullptr) *selected = selectedImage;
  return image;
}

// Whether every picture of the icon type, in any icon state, lies in the
// vehicle pictures' range. Type 1, shown with type 16's pictures on a Wi-Fi
// link, passes with it.
bool IsVehicleIconType(int iconType) {
  const int first = CMgrDevIcon::FIRST_VEHICLE_IMAGE + (iconType - 1) * CMgrDevIcon::IMAGES_PER_ICON_TYPE;
  return first >= CDevCtrlMgr::IMAGE_FIRST_VEHICLE && first + CMgrDevIcon::ICON_IO <= CDevCtrlMgr::IMAGE_LAST_VEHICLE;
}

}  // namespace

// The manager is made at the first call and destroyed at process exit, when the controls still
// registered are deleted with it.
CDevCtrlMgr* CDevCtrlMgr::GetInstance() {
  static CDevCtrlMgr manager;
  return &manager;
}

CDevCtrlMgr::~CDevCtrlMgr() {
  for (CDevCtrl* ctrl : m_vecCtrls) delete ctrl;
  // A tree control does not own the image lists set on it, so the one list shared by the trees is
  // freed here.
  delete m_pNetworkImages;
}

void CDevCtrlMgr::InsertUpdateVector(CWndTree* tree, CWnd* owner, LPCTSTR caption, int fillKind) {
  m_vecCtrls.push_back(new CDevTreeCtrl(tree, owner, caption != nullptr ? CString(caption) : CString(), fillKind));
}

// Takes ownership: the control must come from new and be appended once, because RemoveCtrl and the
// destructor delete it.
void CDevCtrlMgr::AppendCtrl(CDevCtrl* ctrl) {
  if (ctrl != nullptr) m_vecCtrls.push_back(ctrl);
}

void CDevCtrlMgr::RemoveCtrl(CWnd* wnd) {
  auto found = std::find_if(m_vecCtrls.begin(), m_vecCtrls.end(),
                            [wnd](CDevCtrl* ctrl) { return ctrl->GetWnd() == wnd; });
  if (found == m_vecCtrls.end()) return;
  delete *found;
  m_vecCtrls.erase(found);
}

// Goes on after a matching window whose control is of another kind, since one window can be
// registered more than once.
CDevTreeCtrl* CDevCtrlMgr::FindTreeCtrl(CWndTree* tree) {
  for (CDevCtrl* ctrl : m_vecCtrls) {
    if (ctrl->GetWnd() == tree) {
      if (auto* treeCtrl = dynamic_cast<CDevTreeCtrl*>(ctrl)) return treeCtrl;
    }
  }
  return nullptr;
}

// ---- Filling ------------------------------------------------------------------------------

void CDevCtrlMgr::InvalidateLayout() {
  // BuildGroupLayout only adds to its map, under keys that contain the group's name. Without this
  // clearing, a renamed group would be listed under both names. An order still being prepared on
  // the thread is left alone and serves the next build.
  m_mapGroupLayout.clear();
  m_mapVehicleLayout.clear();
  m_bGroupLayoutBuilt = false;
  m_bVehicleLayoutBuilt = false;
}

void CDevCtrlMgr::ReFillDevInfo() {
  LogLine(2, L"CDevCtrlMgr ReFillDevInfo Start ");
  InvalidateLayout();
  // The layouts are dropped once, before the loop, so that the trees filled in it can share what
  // the first one builds.
  for (CDevCtrl* ctrl : m_vecCtrls) ctrl->Refill(this);
}

void CDevCtrlMgr::FillDeviceInfoEx(CWndTree* tree, const CString& caption, int fillKind) {
  if (tree == nullptr) return;
  LogLine(2, L"DevCtrlMgr FillDeviceInfoEx begin");
  // Held for the whole fill, because the recursion below walks the shared layout maps by iterator.
  CAutoLock lock(&m_Lock);
  if (IsLayoutStale()) InvalidateLayout();
  // The control's index holds handles of the items deleted next, so it is emptied first.
  if (CDevTreeCtrl* ctrl = FindTreeCtrl(tree)) ctrl->ClearItemMap();
  tree->DeleteItem(TVI_ROOT);
  const HTREEITEM root = tree->InsertItem(caption, IMAGE_ROOT, IMAGE_ROOT, TVI_ROOT, TVI_LAST);
  tree->SetImageCallback(this, &CDevCtrlMgr::TreeImageCallback);
  if (root != nullptr) {
    tree->SetItemState(root, kRootState, kRootState);
    tree->SetItemTextColor(root, kRootTextColor);
    tree->SetItemType(root, ITEM_ROOT);
  }
  // Painting is off while the nodes go in; otherwise a large fleet would make the tree repaint
  // again and again.
  SetRedraw(tree, FALSE);
  FillGroupItems(tree, root, 0, fillKind);
  SetRedraw(tree, TRUE);
  if (root != nullptr) {
    // Sorts one level only: the root's direct children get the order of CompareItemData, with
    // online vehicles first. Deeper groups keep the layout's order by name until they are sorted
    // themselves.
    SortChildren(tree, root);
    tree->Expand(root, TVE_EXPAND);
    tree->SelectItem(root);
  }
  LogLine(2, L"DevCtrlMgr FillDeviceInfoEx end");
}

// The registries only grow while the user is logged in, so a count that
// differs from the one the layout was built from means new groups or vehicles.
bool CDevCtrlMgr::IsLayoutStale() {
  // A layout not yet built is not stale, as the fill builds it on demand. Counts do not show a
  // rename or a move to another group; such a change needs InvalidateLayout, as ReFillDevInfo
  // calls it.
  if (m_bVehicleLayoutBuilt && m_nLayoutVehicleCount != CVMgrVehicle::GetInstance()->GetCount()) return true;
  if (!m_bGroupLayoutBuilt) return false;
  std::map<int, CDevGroup*> groups;
  CVMgrGroup::GetInstance()->CopyMap(groups);
  return static_cast<int>(groups.size()) != m_nLayoutGroupCount;
}

bool CDevCtrlMgr::GroupKeyLess::operator()(const GroupKey& a, const GroupKey& b) const {
  // The id breaks ties between equal names. Without it the map would take two groups of one name
  // for the same key and drop the second.
  const int byName = CompareNames(a.first, b.first);
  return byName != 0 ? byName < 0 : a.second < b.second;
}

void CDevCtrlMgr::BuildGroupLayout() {
  std::map<int, CDevGroup*> groups;
  CVMgrGroup::GetInstance()->CopyMap(groups);
  // Counts the skipped groups too, because IsLayoutStale compares this number with the size of the
  // whole registry.
  m_nLayoutGroupCount = static_cast<int>(groups.size());
  for (const auto& [id, group] : groups) {
    const int parentId = group->GetInfo()->nParentID;
    // A group that names itself as parent would be filled under itself forever.
    if (parentId == -1 || parentId == id) continue;
    m_mapGroupLayout[parentId].emplace(GroupKey(group->GetName(), id), group);
  }
  m_bGroupLayoutBuilt = true;
}

// OrderVehicles is static and touches no member of the manager, so the thread can run it while the
// manager is in use. BuildVehicleLayout collects the result.
void CDevCtrlMgr::PrepareVehicleLayout() { m_pPreparedLayout = std::make_unique<CVehicleOrderThread>(OrderVehicles); }

void CDevCtrlMgr::DropPreparedLayout() { m_pPreparedLayout.reset(); }

// An order prepared from a registry that has grown since is made again.
void CDevCtrlMgr::BuildVehicleLayout() {
  int vehicleCount = 0;
  // Take must come before the count is compared, since it sets vehicleCount. An order made from
  // 100 vehicles is refused when the registry now holds 120, and the next lines overwrite both map
  // and count.
  const bool prepared = m_pPreparedLayout && m_pPreparedLayout->Take(m_mapVehicleLayout, vehicleCount) &&
                        vehicleCount == CVMgrVehicle::GetInstance()->GetCount();
  m_pPreparedLayout.reset();
  if (!prepared) m_mapVehicleLayout = OrderVehicles(vehicleCount);
  m_nLayoutVehicleCount = vehicleCount;
  m_bVehicleLayoutBuilt = true;
}

// A group's vehicles in the order of their names; vehicles of one name in
// ascending IDNO order.
CDevCtrlMgr::VehicleLayout CDevCtrlMgr::OrderVehicles(int& vehicleCount) {
  // Holds copies of the sort keys. The comparison then calls no vehicle, and a name or group that
  // changes during the sort cannot make the order inconsistent, which std::sort does not allow.
  struct Entry {
    int groupId;
    CString name;
    char idno[sizeof(_GPSVehicleInfo::szIDNO)];
    CVehicleBase* vehicle;
  };
  // The count is read before the vehicles are copied. One added in between leaves the count too
  // low, so the next stale check rebuilds the layout instead of missing that vehicle.
  vehicleCount = CVMgrVehicle::GetInstance()->GetCount();
  std::vector<CVehicleBase*> vehicles;
  CVMgrVehicle::GetInstance()->CopyFiltered(vehicles, 0x11, 0x1111, 0x111);
  std::vector<Entry> entries(vehicles.size());
  for (size_t i = 0; i < vehicles.size(); ++i) {
    Entry& entry = entries[i];
    entry.vehicle = vehicles[i];
    entry.groupId = entry.vehicle->GetGroupId();
    entry.name = entry.vehicle->GetName();
    entry.vehicle->CopyIdno(entry.idno);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.groupId != b.groupId) return a.groupId < b.groupId;
    const int byName = CompareNames(a.name, b.name);
    return byName != 0 ? byName < 0 : IdnoField(a.idno) < IdnoField(b.idno);
  });
  VehicleLayout layout;
  std::vector<CVehicleBase*>* ordered = nullptr;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The entries are sorted by group, so a change of id starts a new list: ids 3, 3, 7 give one
    // list of two and one of one. The pointer stays valid because an unordered_map does not move
    // its elements when it grows.
    if (i == 0 || entries[i].groupId != entries[i - 1].groupId) ordered = &layout[entries[i].groupId];
    ordered->push_back(entries[i].vehicle);
  }
  return layout;
}

bool CDevCtrlMgr::IsGroupHidden(int parentId) {
  // Only groups directly under the top level can be hidden, and only on a version 2 server for a
  // user other than admin.
  if (parentId != 0 || CSvrVersion::IsNotVersion2()) return false;
  return CVekClientApp::GetInstance()->GetLoginUserName() != L"admin";
}

// Works depth first and puts a group's subgroups before its own vehicles. The layout map does not
// change during the recursion, as the flag is set by the time the loop starts.
void CDevCtrlMgr::FillGroupItems(CWndTree* tree, HTREEITEM parentItem, int parentId, int fillKind) {
  if (!m_bGroupLayoutBuilt) BuildGroupLayout();
  const auto children = m_mapGroupLayout.find(parentId);
  if (children != m_mapGroupLayout.end()) {
    const bool hidden = IsGroupHidden(parentId);
    for (const auto& [key, group] : children->second) {
      if (hidden) {
        // A hidden group gets no node, but its subgroups and vehicles appear in its place under
        // the parent. Without a parent item they are left out.
        if (parentItem != nullptr) FillGroupItems(tree, parentItem, key.second, fillKind);
        continue;
      }
      group->SetUpdateState(1);
      const HTREEITEM item = tree->InsertItem(key.first, IMAGE_GROUP, IMAGE_GROUP, parentItem, TVI_LAST);
      // A group that could not be inserted is skipped with its whole branch; going on would put
      // its contents at the top level.
      if (item == nullptr) continue;
      tree->SetItemData(item, reinterpret_cast<intptr_t>(group));
      tree->SetItemType(item, ITEM_GROUP);
      tree->SetItemTextColor(item, 0);
      FillGroupItems(tree, item, key.second, fillKind);
    }
  }
  if (fillKind & CDevTreeCtrl::FILL_VEHICLES) FillGroupVehicles(tree, parentItem, parentId, fillKind);
}

void CDevCtrlMgr::FillGroupVehicles(CWndTree* tree, HTREEITEM parentItem, int groupId, int fillKind) {
  // Built when the first group asks for vehicles, so a tree filled with groups alone does not pay
  // for the sort.
  if (!m_bVehicleLayoutBuilt) BuildVehicleLayout();
  const auto vehicles = m_mapVehicleLayout.find(groupId);
  if (vehicles == m_mapVehicleLayout.end()) return;
  const bool hideLost = CConfigSelvoINI::GetInstance()->IsShowNotLostVideoChannel() != 0;
  for (CVehicleBase* vehicle : vehicles->second) {
    const HTREEITEM item = InsertVehicleItem(tree, parentItem, vehicle);
    if (item != nullptr && (fillKind & CDevTreeCtrl::FILL_CHANNELS)) InsertChannelItems(tree, item, vehicle, hideLost);
  }
}

HTREEITEM CDevCtrlMgr::InsertVehicleItem(CWndTree* tree, HTREEITEM parentItem, CVehicleBase* vehicle) {
  vehicle->SetUpdateState(1);
  const HTREEITEM item = tree->InsertItem(vehicle->GetName(), -1, -1, parentItem, TVI_LAST);
  if (item == nullptr) return nullptr;
  tree->SetItemData(item, reinterpret_cast<intptr_t>(vehicle));
  tree->SetItemType(item, ITEM_VEHICLE);
  tree->SetItemTextColor(item, kVehicleTextColor);
  // Needs the data and type set above: IsVehicleItem goes by them, and the picture -1 would not
  // pass as a vehicle's.
  UpdateNetworkIcon(tree, item);
  return item;
}

// Channels whose video is lost are left out when `hideLost`.
void CDevCtrlMgr::InsertChannelItems(CWndTree* tree, HTREEITEM vehicleItem, CVehicleBase* vehicle, bool hideLost) {
  const uint32_t lost = hideLost ? StateWord(vehicle, kVideoLostWordOffset) : 0;
  for (int i = 0; i < vehicle->GetChannelCount(); ++i) {
    // Bit i stands for channel i, counted from 0: a word of 0x5 leaves out channels 0 and 2. The
    // word has 32 bits and a longer shift is undefined, so channels from 32 up are shown in any
    // case.
    if (hideLost && i < 32 && (lost >> i) & 1u) continue;
    TVINSERTSTRUCTW insert{};
    insert.hParent = vehicleItem;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    const CString name = vehicle->GetChannelName(i);
    // Points into the buffer of `name`, which therefore has to live until InsertItem returns.
    insert.item.pszText = const_cast<LPWSTR>(name.GetString());
    insert.item.iImage = insert.item.iSelectedImage = -1;
    // The channel's own number, not its place among the siblings: with channel 0 left out, the
    // first node still carries 1.
    insert.item.lParam = i;
    const HTREEITEM item = tree->InsertItem(&insert);
    if (item == nullptr) continue;
    // State picture 0 means none, so a channel node shows no check box.
    tree->SetItemState(item, 0, kCheckMask);
    tree->SetItemType(item, ITEM_CHANNEL);
  }
}

// ---- Finding and refreshing ------------------------------------------------------------------

int CDevCtrlMgr::UpdateVehicleItem(CVehicleBase* vehicle, CWndTree* tree, HTREEITEM* itemOut) {
  if (vehicle == nullptr || tree == nullptr) return 0;
  const HTREEITEM item = FindTreeItem(tree, vehicle->GetId());
  if (item == nullptr) return 0;
  const int changed = UpdateItemImages(vehicle, tree, item);
  if (changed != 0 && itemOut != nullptr) *itemOut = item;
  if (vehicle->TestChangeFlag(CVehicleBase::CHANGE_ONLINE) || vehicle->TestChangeFlag(CVehicleBase::CHANGE_ICON) ||
      vehicle->TestChangeFlag(CVehicleBase::CHANGE_STATE)) {
    // The flags belong to the vehicle and are cleared by the call that acts on them; several
    // changes between two calls cost one icon update.
    vehicle->SetChangeFlag(CVehicleBase::CHANGE_ICON, 0);
    vehicle->SetChangeFlag(CVehicleBase::CHANGE_ONLINE, 0);
    vehicle->SetChangeFlag(CVehicleBase::CHANGE_STATE, 0);
    UpdateNetworkIcon(tree, item);
    return 1;
  }
  return changed;
}

int CDevCtrlMgr::UpdateItemImages(CVehicleBase* vehicle, CWndTree* tree, HTREEITEM item) {
  int result = 0;
  const int image = CMgrDevIcon::GetVehicleImage(vehicle);
  const int old = ItemImage(tree, item);
  if (old != image) {
    tree->SetItemImage(item, image, image);
    // Reports only a step between offline and online, which matters for the sort order. Other
    // picture changes, and those of the channels below, are made without being reported.
    result = IsOfflineImage(old) != IsOfflineImage(image) ? 1 : 0;
  }
  for (HTREEITEM child = tree->GetChildItem(item); child != nullptr; child = tree->GetNextSiblingItem(child)) {
    const int channelImage = GetChannelItemImage(vehicle, static_cast<int>(tree->GetItemData(child)));
    if (ItemImage(tree, child) != channelImage) tree->SetItemImage(child, channelImage, channelImage);
  }
  return result;
}

HTREEITEM CDevCtrlMgr::FindTreeItem(CWndTree* tree, int vehicleId) {
  for (CDevCtrl* ctrl : m_vecCtrls) {
    if (ctrl->GetWnd() != tree) continue;
    auto* treeCtrl = dynamic_cast<CDevTreeCtrl*>(ctrl);
    if (treeCtrl == nullptr) continue;
    // A miss in the control's index is not final: the walk below also finds items the index lacks
    // and serves trees that are not registered.
    if (HTREEITEM item = treeCtrl->Lookup(this, vehicleId)) return item;
  }
  return SearchVehicleItem(tree, tree->GetRootItem(), vehicleId);
}

HTREEITEM CDevCtrlMgr::SearchVehicleItem(CWndTree* tree, HTREEITEM item, int vehicleId) {
  for (; item != nullptr; item = tree->GetNextSiblingItem(item)) {
    if (!IsVehicleItem(tree, item)) {
      // Descends only into nodes that are not vehicles, so channel nodes are not visited and their
      // numbers are not taken for pointers.
      if (HTREEITEM found = SearchVehicleItem(tree, tree->GetChildItem(item), vehicleId)) return found;
      continue;
    }
    CVehicleBase* vehicle = VehicleOf(tree, item);
    if (vehicle != nullptr && vehicle->GetId() == vehicleId) return item;
  }
  return nullptr;
}

void CDevCtrlMgr::CollectVehicleItems(CWndTree* tree, HTREEITEM parent, std::unordered_map<int, HTREEITEM>& index,
                                      std::vector<std::string>* onlineIdnos) {
  for (HTREEITEM child = tree->GetChildItem(parent); child != nullptr; child = tree->GetNextSiblingItem(child)) {
    if (!IsVehicleItem(tree, child)) {
      int selected = -1;
      // A child that is neither vehicle nor group ends the scan of this whole level, not just of
      // that child.
      if (ItemImage(tree, child, &selected) != IMAGE_GROUP || selected != IMAGE_GROUP) return;
      CollectVehicleItems(tree, child, index, onlineIdnos);
      continue;
    }
    CVehicleBase* vehicle = VehicleOf(tree, child);
    if (vehicle == nullptr) continue;
    // emplace keeps the first item when a vehicle id turns up twice.
    index.emplace(vehicle->GetId(), child);
    if (onlineIdnos != nullptr && vehicle->IsOnline()) onlineIdnos->emplace_back(vehicle->GetIdno());
  }
}

bool CDevCtrlMgr::IsVehicleItem(CWndTree* tree, HTREEITEM item) {
  // The type is tried first because a node's stored picture may still be -1. The picture range
  // decides for nodes without the type or with an icon type out of range.
  if (tree->GetItemType(item) == ITEM_VEHICLE) {
    CVehicleBase* vehicle = VehicleOf(tree, item);
    if (vehicle != nullptr && IsVehicleIconType(vehicle->GetIconType())) return true;
  }
  return IsVehicleImage(ItemImage(tree, item));
}

bool CDevCtrlMgr::HasCallbackImage(CWndTree* tree, HTREEITEM item) {
  const int type = tree->GetItemType(item);
  return type == ITEM_VEHICLE || type == ITEM_CHANNEL;
}

int CDevCtrlMgr::GetVisibleItems(CWndTree* tree, std::vector<HTREEITEM>& items) {
  CRect client;
  tree->GetClientRect(&client);
  const int height = std::max(1, tree->GetItemHeight());
  // One row more than fits, for the row cut off at the bottom: 400 pixels at 18 a row give 22 + 1
  // = 23. The limit is needed because GetNextVisibleItem also goes on to expanded items below the
  // window. The items are appended, and `items` is not emptied first.
  const int wanted = client.Height() / height + 1;
  int taken = 0;
  for (HTREEITEM item = tree->GetFirstVisibleItem(); item != nullptr && taken < wanted;
       item = tree->GetNextVisibleItem(item)) {
    items.push_back(item);
    ++taken;
  }
  return taken;
}

// ---- Sorting ---------------------------------------------------------------------------------

int CDevCtrlMgr::CompareNames(const CString& a, const CString& b) {
  // Compares by character code, without locale or number value: "Bus 10" comes before "Bus 2", and
  // "Bus" before "Bus 1" because a name that is the start of another goes first.
  const int length = std::min(a.GetLength(), b.GetLength());
  const wchar_t* pa = a.GetString();
  const wchar_t* pb = b.GetString();
  for (int i = 0; i < length; ++i) {
    const uint32_t ca = CodeUnitOrder(pa[i]);
    const uint32_t cb = CodeUnitOrder(pb[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Reached when two different characters have the same order value, as two beyond the basic
    // plane can with one lead surrogate.
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return a.GetLength() == b.GetLength() ? 0 : (a.GetLength() < b.GetLength() ? -1 : 1);
}

int CALLBACK CDevCtrlMgr::CompareItemData(LPARAM a, LPARAM b, LPARAM) {
  if (a == 0 || b == 0) return 0;
  // Treats the data as an object pointer, so this order fits the children of the root and of
  // groups. Under a vehicle the data are channel numbers, and the casts would read memory at those
  // addresses.
  auto* objectA = reinterpret_cast<CObject*>(a);
  auto* objectB = reinterpret_cast<CObject*>(b);
  auto* vehicleA = dynamic_cast<CVehicleBase*>(objectA);
  auto* vehicleB = dynamic_cast<CVehicleBase*>(objectB);
  auto* groupA = vehicleA ? nullptr : dynamic_cast<CDevGroup*>(objectA);
  auto* groupB = vehicleB ? nullptr : dynamic_cast<CDevGroup*>(objectB);
  if (vehicleA && vehicleB) {
    const int onlineA = vehicleA->IsOnline() ? 1 : 0;
    const int onlineB = vehicleB->IsOnline() ? 1 : 0;
    // Online state outweighs type, and type outweighs name: an online vehicle of type 2 comes
    // before an offline one of type 1 whatever their names.
    if (onlineA != onlineB) return onlineA > onlineB ? -1 : 1;
    const int typeA = vehicleA->GetDevType();
    const int typeB = vehicleB->GetDevType();
    if (typeA != typeB) return typeA < typeB ? -1 : 1;
    return CompareNames(vehicleA->GetName(), vehicleB->GetName());
  }
  if (groupA && groupB) return CompareNames(groupA->GetName(), groupB->GetName());
  if (groupA && vehicleB) return -1;
  if (vehicleA && groupB) return 1;
  return 0;
}

int CDevCtrlMgr::SortChildren(CWndTree* tree, HTREEITEM parent) {
  if (tree == nullptr) return 0;
  TVSORTCB sort{};
  sort.hParent = parent == nullptr ? TVI_ROOT : parent;
  sort.lpfnCompare = &CDevCtrlMgr::CompareItemData;
  sort.lParam = reinterpret_cast<LPARAM>(this);
  return tree->SortChildrenCB(&sort) ? 1 : 0;
}

// ---- Images ----------------------------------------------------------------------------------

void CDevCtrlMgr::TreeImageCallback(CWndTree* tree, TVITEMW* item, LPVOID user) {
  auto* manager = static_cast<CDevCtrlMgr*>(user);
  if (manager == nullptr || item == nullptr) return;
  // Fills only what the tree asked for and what is still -1, so a picture set by UpdateItemImages
  // is kept.
  const bool wantImage = (item->mask & TVIF_IMAGE) && item->iImage == -1;
  const bool wantSelected = (item->mask & TVIF_SELECTEDIMAGE) && item->iSelectedImage == -1;
  if (!wantImage && !wantSelected) return;
  const int image = manager->GetTreeItemImage(tree, item->hItem);
  if (image < 0) return;
  if (wantImage) item->iImage = image;
  if (wantSelected) item->iSelectedImage = image;
}

int CDevCtrlMgr::GetTreeItemImage(CWndTree* tree, HTREEITEM item) {
  switch (tree->GetItemType(item)) {
    case ITEM_VEHICLE: {
      CVehicleBase* vehicle = VehicleOf(tree, item);
      return vehicle != nullptr ? CMgrDevIcon::GetVehicleImage(vehicle) : -1;
    }
    case ITEM_CHANNEL: {
      // A channel node knows just its number; the vehicle that owns the channel is the data of its
      // parent.
      const HTREEITEM parent = tree->GetParentItem(item);
      CVehicleBase* vehicle = parent != nullptr ? VehicleOf(tree, parent) : nullptr;
      return vehicle != nullptr ? GetChannelItemImage(vehicle, static_cast<int>(tree->GetItemData(item))) : -1;
    }
    default:
      return -1;
  }
}

// A recording channel shows whether its file is being written. Live windows
// are not kept by this client yet, so a channel without a recording shows its
// plain picture.
int CDevCtrlMgr::GetChannelItemImage(CVehicleBase* vehicle, int channel) {
  CVideoRecord* recordings = CVideoRecord::GetInstance();
  const int devId = vehicle->GetMainDevId();
  const int recording = recordings->IsRecording(devId, channel);
  const int writing = recording ? recordings->IsRecordWriting(devId, channel) : 0;
  return CMgrDevIcon::GetChannelImage(recording, writing, 0);
}

int CDevCtrlMgr::GetNetworkIconIndex(CVehicleBase* vehicle) {
  if (!vehicle->IsOnline()) return -1;
  // A signal word of 0x2000 gives level 2 and a network word of 0xC00 type 3, hence picture 3 + 6
  // * 2 = 15. Types 6 and 7 fit the three bits but have no picture and count as 0. An offline
  // vehicle gets -1.
  const int level = static_cast<int>((StateWord(vehicle, kSignalWordOffset) >> 12) & 0xF);
  int type = static_cast<int>((StateWord(vehicle, kNetworkWordOffset) >> 10) & 0x7);
  if (type > kMaxNetworkType) type = 0;
  return type + kNetworkTypesPerLevel * level;
}

bool CDevCtrlMgr::BuildNetworkImages() {
  static const wchar_t* const files[] = {L"3g.bmp", L"wifi.bmp", L"wlan.bmp", L"4g.bmp"};
  // Marked as failed before the files are checked, so an early return leaves -1 and
  // UpdateNetworkIcon does not search the disk again for each vehicle. 0 means not tried yet, 1
  // ready.
  m_nNetworkImages = -1;
  CString paths[4];
  const CString folder = CPathManager::GetInstance()->GetCommonFolder();
  for (int i = 0; i < 4; ++i) {
    paths[i].Format(L"%snetwork\\%s", folder.GetString(), files[i]);
    // All four files are checked before the list is made, because one missing in the middle would
    // shift the pictures after it.
    if (GetFileAttributesW(paths[i]) == INVALID_FILE_ATTRIBUTES) return false;
  }
  auto* list = new CImageList;
  list->Create(kNetworkIconSize, kNetworkIconSize, 0xFF, 0, 6);
  for (const CString& path : paths) CMgrDevIcon::AddBitmapFile(path, kWhite, list);
  m_pNetworkImages = list;
  m_nNetworkImages = 1;
  return true;
}

void CDevCtrlMgr::UpdateNetworkIcon(CWndTree* tree, HTREEITEM item) {
  if (tree == nullptr || item == nullptr || !tree->GetSafeHwnd()) return;
  if (!IsVehicleItem(tree, item)) return;
  CVehicleBase* vehicle = VehicleOf(tree, item);
  if (vehicle == nullptr) return;
  if (m_nNetworkImages == 0) BuildNetworkImages();
  if (m_nNetworkImages != 1) return;
  // The shared list is attached when a tree first needs it; the comparison saves setting it again
  // for each item.
  if (tree->GetImageList(kExtraImageList) != m_pNetworkImages) tree->SetImageList(m_pNetworkImages, kExtraImageList);
  tree->SetItemExtraImage(item, GetNetworkIconIndex(vehicle));
  tree->InvalidateItem(item);
}

void CDevCtrlMgr::SetCheckStateImages(CWndTree* tree, CImageList* images) {
  constexpr UINT kCheckStatesBitmap = 139;
  constexpr int kSide = 13;
  // Loads the bitmap once per list. The tree's background colour serves as the mask, so pixels of
  // that colour are transparent.
  if (images->GetSafeHandle() == nullptr) images->Create(kCheckStatesBitmap, kSide, 1, tree->GetBkColor());
  tree->SetImageList(images, TVSIL_STATE);
}

void CDevCtrlMgr::GetCheckedVehicles(CWndTree* tree, HTREEITEM item, std::list<int>* out) {
  constexpr UINT kChecked = 0x2000;
  if (out == nullptr) return;
  // Looks at the descendants of `item`, not at `item` itself, and appends to `out` without
  // emptying it. Groups are searched whatever their own tick, since only vehicle nodes give an id.
  for (HTREEITEM child = tree->GetChildItem(item); child != nullptr; child = tree->GetNextSiblingItem(child)) {
    if (!IsVehicleItem(tree, child)) {
      GetCheckedVehicles(tree, child, out);
      continue;
    }
    // The state picture's index sits in bits 12 to 15, so 0x2000 is index 2, the ticked box.
    if (tree->GetItemState(child, TVIS_STATEIMAGEMASK) != kChecked) continue;
    if (auto* vehicle = reinterpret_cast<CVehicleBase*>(tree->GetItemData(child))) out->push_back(vehicle->GetId());
  }
}

void CDevCtrlMgr::SetupPickerTree(CWndTree* tree, CImageList* images, CImageList* stateImages, int checkBox) {
  // `images` must not hold a list yet, as Create attaches a new one. Both lists remain the
  // caller's and must outlive their use by the tree.
  images->Create(18, 16, ILC_COLOR24 | ILC_MASK, 32, 32);
  CMgrDevIcon::LoadTreeImages(images, CPathManager::GetInstance()->GetCommonFolder());
  tree->SetImageList(images, TVSIL_NORMAL);
  if (checkBox) {
    tree->SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, TVS_EX_CHECKDESCENDANTS);
    SetCheckStateImages(tree, stateImages);
    tree->ModifyStyle(0, TVS_CHECKBOXES);
  } else {
    tree->SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, 0);
    tree->ModifyStyle(TVS_CHECKBOXES, 0);
  }
}
