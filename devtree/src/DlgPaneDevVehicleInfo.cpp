// The device tree pane follows a changed vehicle record: the vehicle's node
// text and its channel nodes, and what a channel that went leaves behind
// (live views, a manual recording, places in the channel groups).
#include <afxcmn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ChannelGroup.h"
#include "ConfigSelvoINI.h"
#include "DevCtrlMgr.h"
#include "DlgPaneChannelGroup.h"
#include "DlgPaneDev.h"
#include "DlgPaneNav.h"
#include "DlgPanePreview.h"
#include "DlgPaneView.h"
#include "GpsRecords.h"
#include "MgrChannelGroup.h"
#include "ServerText.h"
#include "TrakonDlg.h"
#include "VehicleBase.h"
#include "VideoRecord.h"

namespace {

// Upper bound for indexes into the record's channel names. A reported count of 20 is cut to 16, so
// loops over ChangedChannelCount stop at channel 15.
constexpr int kChangeChannelSlots = 16;
// The bits of a tree item's state that hold its state image index.
constexpr UINT kTickStateMask = 0xF000;

int ChangedChannelCount(const _GPSVehicleInfoChange& change) {
  return std::min<int>(change.ucChnCount, kChangeChannelSlots);
}

// The record's name of the channel in the server's text encoding; "CH<n>"
// for an empty one, as the vehicle names it.
CString ChangedChannelName(const _GPSVehicleInfoChange& change, int channel) {
  // One byte longer than the record's field and zeroed, so a name that fills the whole field still
  // ends in a null.
  char field[sizeof(change.szChnName[0]) + 1] = {};
  std::memcpy(field, change.szChnName[channel], sizeof(change.szChnName[0]));
  const UINT codePage = ServerText::GetMode() == ServerText::MODE_UTF8 ? CP_UTF8 : CP_ACP;
  CString name = ServerText::Decode(field, codePage, 32);
  // Channels count from 0 but the fallback name counts from 1: channel 0 becomes "CH1".
  if (name.IsEmpty()) name.Format(L"CH%d", channel + 1);
  return name;
}

// Any link of the chain may be absent, and a pane without a window also gives null, so callers
// need a single test.
CDlgPaneChannelGroup* ChannelGroupPane() {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  CDlgPaneNav* nav = main != nullptr ? main->GetPaneNav() : nullptr;
  CDlgPaneChannelGroup* pane = nav != nullptr ? nav->GetPaneChannelGroup() : nullptr;
  return pane != nullptr && pane->GetSafeHwnd() ? pane : nullptr;
}

void RefillChannelGroupTree() {
  if (CDlgPaneChannelGroup* pane = ChannelGroupPane()) {
    CMgrChannelGroup::GetInstance()->FillTree(&pane->GetTree());
    pane->GetTree().Invalidate();
  }
}

bool AnyGroupHolds(int devId, int channel) {
  for (const ChannelGroup& group : CMgrChannelGroup::GetInstance()->GetGroups()) {
    if (CMgrChannelGroup::GetInstance()->HasChannel(group.GetName(), devId, channel)) return true;
  }
  return false;
}

// The channel leaves every group that holds it, and every polling run of
// those groups with it. Groups hold channels by device.
void RemoveFromGroups(int devId, int channel) {
  CMgrChannelGroup* groups = CMgrChannelGroup::GetInstance();
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  std::vector<CString> names;
  // The names are copied first because RemoveChannel changes the groups, and the loop that calls
  // it should not be walking the manager's own list.
  for (const ChannelGroup& group : groups->GetGroups()) names.push_back(group.GetName());
  for (const CString& name : names) {
    if (!groups->HasChannel(name, devId, channel)) continue;
    // The polling run is addressed by the channel's index in the group, which can be looked up
    // only while the group still holds the channel. RemoveChannel therefore comes second.
    if (preview != nullptr) preview->RemovePollingChannel(groups->IndexOfChannel(name, devId, channel), name);
    groups->RemoveChannel(name, devId, channel);
  }
  if (preview != nullptr) preview->StopPollingOfDeletedGroups();
}

// A channel that is gone plays in no cell on either stream, and its cells
// forget it.
void StopChannelEverywhere(int devId, int channel) {
  CDlgPanePreview* preview = CDlgPanePreview::GetInstance();
  if (preview == nullptr) return;
  // Goes through every preview pane, not just the current one, and stops the main and then the sub
  // stream in each.
  preview->ForEachPane([&](CDlgPaneView* pane) {
    pane->StopChannelView(devId, channel, true, true);
    pane->StopChannelView(devId, channel, false, true);
  });
}

}  // namespace

void CDlgPaneDev::ApplyVehicleInfoChange(CVehicleBase* vehicle, const _GPSVehicleInfoChange* change) {
  if (vehicle == nullptr || change == nullptr || !m_Tree.GetSafeHwnd()) return;
  const HTREEITEM item = FindVehicleItem(vehicle->GetId());
  if (item == nullptr) return;
  // The change is merged into a copy, so the vehicle keeps its old record here. The channel count
  // read below must still be the old one, otherwise no difference would be found; call this before
  // the vehicle takes the change.
  _GPSVehicleInfo merged = *vehicle->GetVehicleInfo();
  MergeVehicleInfoChange(merged, *change);
  m_Tree.SetItemText(item, BuildVehicleDisplayName(merged));
  const int before = vehicle->GetChannelCount();
  const int after = ChangedChannelCount(*change);
  // Going from 8 channels to 4 removes channels 4 to 7; RemoveExtraChannels also renames the rest,
  // hence the return. Going from 4 to 8 renames 0 to 3 and then adds 4 to 7.
  if (after < before) {
    RemoveExtraChannels(item, vehicle, *change);
    return;
  }
  UpdateChannelNames(item, vehicle, *change);
  if (after > before) AddChannelItems(item, before, *change);
}

void CDlgPaneDev::UpdateChannelNames(HTREEITEM item, CVehicleBase* vehicle, const _GPSVehicleInfoChange& change) {
  const int count = ChangedChannelCount(change);
  bool refill = false;
  for (HTREEITEM child = m_Tree.GetChildItem(item); child != nullptr; child = m_Tree.GetNextSiblingItem(child)) {
    // Item data holds the zero-based channel, so matching does not depend on the order of the
    // nodes. Channels past the new count have no name in the change and are left alone;
    // RemoveExtraChannels deals with them.
    const int channel = static_cast<int>(m_Tree.GetItemData(child));
    if (channel < 0 || channel >= count) continue;
    const CString name = ChangedChannelName(change, channel);
    if (m_Tree.GetItemText(child) == name) continue;
    m_Tree.SetItemText(child, name);
    // The group tree is refilled once after the loop, and only if a renamed channel sits in some
    // group. After the first hit the group search is skipped.
    refill = refill || AnyGroupHolds(vehicle->GetMainDevId(), channel);
  }
  if (refill) RefillChannelGroupTree();
}

void CDlgPaneDev::RemoveExtraChannels(HTREEITEM item, CVehicleBase* vehicle, const _GPSVehicleInfoChange& change) {
  UpdateChannelNames(item, vehicle, change);
  const int count = ChangedChannelCount(change);
  const int devId = vehicle->GetMainDevId();
  CVideoRecord* recorder = CVideoRecord::GetInstance();
  HTREEITEM child = m_Tree.GetChildItem(item);
  while (child != nullptr) {
    // The next sibling is fetched before the node can be deleted, as a deleted item's handle can
    // no longer be used to move on.
    const HTREEITEM next = m_Tree.GetNextSiblingItem(child);
    const int channel = static_cast<int>(m_Tree.GetItemData(child));
    if (channel >= count) {
      StopChannelEverywhere(devId, channel);
      // A manual recording is separate from the live views, so stopping the views above is not
      // enough to end it.
      if (recorder->IsRecording(devId, channel)) recorder->StopRecord(devId, channel);
      m_Tree.DeleteItem(child);
      RemoveFromGroups(devId, channel);
    }
    child = next;
  }
  RefillChannelGroupTree();
}

// New channels go last under the vehicle, unticked; the tree's tick
// notifications are ignored meanwhile.
void CDlgPaneDev::AddChannelItems(HTREEITEM item, int from, const _GPSVehicleInfoChange& change) {
  // The former value is restored at the end, so a caller that is already loading keeps its flag
  // set.
  const int loading = m_bLoading;
  m_bLoading = 1;
  for (int channel = from; channel < ChangedChannelCount(change); ++channel) {
    const CString name = ChangedChannelName(change, channel);
    TVINSERTSTRUCTW insert{};
    insert.hParent = item;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(name.GetString());
    // The value -1 is I_IMAGECALLBACK: the tree control asks for the image when it needs it
    // instead of storing an index.
    insert.item.iImage = insert.item.iSelectedImage = -1;
    // UpdateChannelNames and RemoveExtraChannels read this value back as the channel number, so it
    // must stay zero-based.
    insert.item.lParam = channel;
    const HTREEITEM child = m_Tree.InsertItem(&insert);
    if (child == nullptr) continue;
    m_Tree.SetItemState(child, 0, kTickStateMask);
    m_Tree.SetItemType(child, CDevCtrlMgr::ITEM_CHANNEL);
  }
  m_bLoading = loading;
}
