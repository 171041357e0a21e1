/*
 * Keeps a named list of device and channel pairs, fills a tree with them and picks out those whose
 * device is online. The list holds no pair twice and at most kMaxChannels pairs, as long as
 * additions go through AddChannel. Lookups go through the vehicle and device managers on each
 * call, so names and online states are current ones.
 */
#include "ChannelGroup.h"

#include <afxcmn.h>

#include <algorithm>

#include "DevBase.h"
#include "VMgrDevice.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"

namespace {

constexpr int kChannelImage = 5;

}  // namespace

CString ChannelGroup::GetName() const {
  wchar_t name[sizeof(info.szName)] = {};
  // strnlen ends the read at the field's size when no terminator comes earlier, and the last
  // element of the zeroed array stays out of reach, so the text ends in a zero.
  MultiByteToWideChar(CP_ACP, 0, info.szName, static_cast<int>(strnlen(info.szName, sizeof(info.szName))), name,
                      static_cast<int>(std::size(name)) - 1);
  return name;
}

// Pairs without a known vehicle, main device or channel name are skipped, so an item's place in
// the tree may differ from its index in the list.
void ChannelGroup::FillTreeChildren(CTreeCtrl* tree, HTREEITEM parent) const {
  for (const DevChannel& pair : channels) {
    CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(pair.nDevId);
    CDevBase* device = vehicle != nullptr ? vehicle->GetMainDevice() : nullptr;
    if (device == nullptr) continue;
    const CString channelName = device->GetChannelName(pair.nChannel);
    if (channelName.IsEmpty()) continue;
    tree->InsertItem(vehicle->GetName() + L" - " + channelName, kChannelImage, kChannelImage, parent, TVI_LAST);
  }
}

// Appends in list order and does not clear `out` first.
void ChannelGroup::CollectOnlineChannels(std::vector<DevChannel>& out) const {
  for (const DevChannel& pair : channels) {
    CDevBase* device = CVMgrDevice::GetInstance()->FindById(pair.nDevId);
    if (device != nullptr && device->IsOnline()) out.push_back(pair);
  }
}

int ChannelGroup::HasChannel(int devId, int channel) const {
  return std::any_of(channels.begin(), channels.end(),
                     [&](const DevChannel& pair) { return pair.nDevId == devId && pair.nChannel == channel; })
             ? 1
             : 0;
}

int ChannelGroup::AddChannel(int devId, int channel) {
  if (HasChannel(devId, channel) || channels.size() >= kMaxChannels) return 0;
  channels.push_back({devId, channel});
  return 1;
}

int ChannelGroup::RemoveChannel(int devId, int channel) {
  const auto found = std::find_if(channels.begin(), channels.end(), [&](const DevChannel& pair) {
    return pair.nDevId == devId && pair.nChannel == channel;
  });
  if (found == channels.end()) return 0;
  channels.erase(found);
  return 1;
}

int ChannelGroup::RemoveChannelAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= channels.size()) return 0;
  channels.erase(channels.begin() + index);
  return 1;
}

DevChannel ChannelGroup::GetChannelAt(int index) const {
  // A bad index gives a value-initialised pair.
  if (index < 0 || static_cast<size_t>(index) >= channels.size()) return {};
  return channels[static_cast<size_t>(index)];
}

void ChannelGroup::Clear() {
  info = ChannelGroupInfo{};
  channels.clear();
}

int ChannelGroup::GetPollingInterval() const {
  const int interval = info.nInterval;
  // An interval outside the limits becomes the default, not the nearest limit.
  return interval < kMinInterval || interval > kMaxInterval ? kDefaultInterval : interval;
}
