// The process-wide manager of every window that shows the fleet as a tree or
// a list: it fills trees with the user's companies, groups, vehicles and
// channels, finds and refreshes a vehicle's item, sorts siblings and keeps the
// network-signal icons. UI thread only.
#pragma once

#include <afxwin.h>
#include <atlstr.h>
#include <commctrl.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MutexLock.h"
#include "VehicleOrderThread.h"

class CDevCtrl;
class CDevGroup;
class CDevTreeCtrl;
class CImageList;
class CVehicleBase;
class CWndTree;

class CDevCtrlMgr {
 public:
  // Item kinds under "TREE_ITEM_TYPE".
  enum { ITEM_ROOT = 1, ITEM_GROUP = 2, ITEM_VEHICLE = 3, ITEM_CHANNEL = 4 };
  enum { IMAGE_ROOT = 0, IMAGE_GROUP = 1, IMAGE_FIRST_CHANNEL = 5, IMAGE_LAST_CHANNEL = 14 };
  enum { IMAGE_FIRST_VEHICLE = 15, IMAGE_LAST_VEHICLE = 175 };
  static constexpr COLORREF kRootTextColor = RGB(22, 111, 167);
  static constexpr COLORREF kVehicleTextColor = RGB(75, 99, 167);

  static CDevCtrlMgr* GetInstance();
  CDevCtrlMgr() = default;
  ~CDevCtrlMgr();
  CDevCtrlMgr(const CDevCtrlMgr&) = delete;
  CDevCtrlMgr& operator=(const CDevCtrlMgr&) = delete;

  void InsertUpdateVector(CWndTree* tree, CWnd* owner, LPCTSTR caption, int fillKind);
  // Takes ownership of an adapter that a window made itself.
  void AppendCtrl(CDevCtrl* ctrl);
  void RemoveCtrl(CWnd* wnd);
  int GetCtrlCount() const { return static_cast<int>(m_vecCtrls.size()); }

  void FillDeviceInfoEx(CWndTree* tree, const CString& caption, int fillKind);
  // The registries were loaded again: the layout is built anew and every
  // bound window refilled.
  void ReFillDevInfo();
  // Forgets the group and vehicle layout; the next fill builds it again.
  void InvalidateLayout();
  // Once a login's device list is loaded: its vehicles are put in the tree's
  // order on a thread of their own while the login goes on, for the first
  // fill after it. A login that fails drops the order.
  void PrepareVehicleLayout();
  void DropPreparedLayout();

  int UpdateVehicleItem(CVehicleBase* vehicle, CWndTree* tree, HTREEITEM* itemOut);
  int UpdateItemImages(CVehicleBase* vehicle, CWndTree* tree, HTREEITEM item);
  HTREEITEM FindTreeItem(CWndTree* tree, int vehicleId);
  HTREEITEM SearchVehicleItem(CWndTree* tree, HTREEITEM parent, int vehicleId);
  int GetVisibleItems(CWndTree* tree, std::vector<HTREEITEM>& items);
  int SortChildren(CWndTree* tree, HTREEITEM parent);
  void UpdateNetworkIcon(CWndTree* tree, HTREEITEM item);
  // Walks the groups below `parent`: vehicle id to item, and the IDNOs of the
  // vehicles that are online.
  void CollectVehicleItems(CWndTree* tree, HTREEITEM parent, std::unordered_map<int, HTREEITEM>& index,
                           std::vector<std::string>* onlineIdnos);

  static void TreeImageCallback(CWndTree* tree, TVITEMW* item, LPVOID user);
  int GetTreeItemImage(CWndTree* tree, HTREEITEM item);
  static int GetChannelItemImage(CVehicleBase* vehicle, int channel);
  static int CALLBACK CompareItemData(LPARAM a, LPARAM b, LPARAM user);
  // Network-signal picture index of a vehicle; -1 when it is offline.
  static int GetNetworkIconIndex(CVehicleBase* vehicle);

  // Gives a check-box tree the check states of bitmap 139, masked by the
  // tree's background; `images` must live as long as the tree.
  static void SetCheckStateImages(CWndTree* tree, CImageList* images);
  // A picker's tree: the fleet icons, and with check boxes the cascading
  // checks and bitmap 139's states; without, neither. The lists must live as
  // long as the tree.
  static void SetupPickerTree(CWndTree* tree, CImageList* images, CImageList* stateImages, int checkBox);
  // Appends the ids of the checked vehicles below `item`, depth first in tree
  // order; groups and channels are walked whatever their own check.
  static void GetCheckedVehicles(CWndTree* tree, HTREEITEM item, std::list<int>* out);

  static bool IsVehicleImage(int image) { return image >= IMAGE_FIRST_VEHICLE && image <= IMAGE_LAST_VEHICLE; }
  // Whether the item shows a vehicle's picture. A vehicle's icon type mostly
  // settles it; its picture is asked for only when the type does not, as
  // working out the icon state formats the vehicle's status texts, which a
  // walk over the whole fleet cannot afford.
  static bool IsVehicleItem(CWndTree* tree, HTREEITEM item);
  // Vehicle and channel items take their pictures from the image callback,
  // which never answers with the root's or a group's picture.
  static bool HasCallbackImage(CWndTree* tree, HTREEITEM item);
  static bool IsChannelImage(int image) { return image >= IMAGE_FIRST_CHANNEL && image <= IMAGE_LAST_CHANNEL; }
  static bool IsOfflineImage(int image) {
    return image > IMAGE_FIRST_VEHICLE && (image - IMAGE_FIRST_VEHICLE) % 10 == 1;
  }
  // Text order by UTF-16 code unit, as the platform compares names.
  static int CompareNames(const CString& a, const CString& b);

 private:
  // Siblings are told apart by name, then id: groups of one name under one
  // parent, or vehicles of one name in one group, all keep their items.
  using GroupKey = std::pair<CString, int>;
  struct GroupKeyLess {
    bool operator()(const GroupKey& a, const GroupKey& b) const;
  };
  using GroupLayout = std::map<int, std::map<GroupKey, CDevGroup*, GroupKeyLess>>;
  using VehicleLayout = CVehicleOrderThread::Layout;

  CDevTreeCtrl* FindTreeCtrl(CWndTree* tree);
  bool IsLayoutStale();
  void BuildGroupLayout();
  void BuildVehicleLayout();
  static VehicleLayout OrderVehicles(int& vehicleCount);
  bool IsGroupHidden(int parentId);
  void FillGroupItems(CWndTree* tree, HTREEITEM parentItem, int parentId, int fillKind);
  void FillGroupVehicles(CWndTree* tree, HTREEITEM parentItem, int groupId, int fillKind);
  HTREEITEM InsertVehicleItem(CWndTree* tree, HTREEITEM parentItem, CVehicleBase* vehicle);
  void InsertChannelItems(CWndTree* tree, HTREEITEM vehicleItem, CVehicleBase* vehicle, bool hideLost);
  bool BuildNetworkImages();

  CMutexLock m_Lock;
  std::vector<CDevCtrl*> m_vecCtrls;
  GroupLayout m_mapGroupLayout;
  VehicleLayout m_mapVehicleLayout;
  bool m_bGroupLayoutBuilt = false;
  bool m_bVehicleLayoutBuilt = false;
  int m_nLayoutVehicleCount = 0;
  std::unique_ptr<CVehicleOrderThread> m_pPreparedLayout;
  int m_nLayoutGroupCount = 0;
  // 0 not tried, 1 built, -1 a picture is missing: no network icons.
  int m_nNetworkImages = 0;
  CImageList* m_pNetworkImages = nullptr;
};
