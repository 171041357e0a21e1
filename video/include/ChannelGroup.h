// A channel group: a named list of video channels with a polling interval,
// as the live view polls and opens it and as GroupInfo.ini stores it.
#pragma once

#include <afxwin.h>
#include <commctrl.h>

#include <cstdint>
#include <vector>

class CTreeCtrl;

#pragma pack(push, 1)
struct DevChannel {
  int32_t nDevId = 0;
  int32_t nChannel = 0;
};
static_assert(sizeof(DevChannel) == 8);

inline bool operator==(const DevChannel& a, const DevChannel& b) {
  return a.nDevId == b.nDevId && a.nChannel == b.nChannel;
}

struct ChannelGroupInfo {
  char szName[64] = {};  // ANSI code page, NUL-terminated
  int16_t nCount = 0;     // written from the channel list at every save
  int16_t nInterval = 0;  // seconds each channel is shown while polling
};
static_assert(sizeof(ChannelGroupInfo) == 68);
#pragma pack(pop)

class ChannelGroup {
 public:
  static constexpr size_t kMaxChannels = 32767;
  static constexpr int kMinInterval = 20;
  static constexpr int kMaxInterval = 300;
  static constexpr int kDefaultInterval = 20;

  ChannelGroupInfo info;
  std::vector<DevChannel> channels;

  CString GetName() const;
  // The stored interval; a file value outside 20 to 300 seconds gives 20.
  int GetPollingInterval() const;
  void FillTreeChildren(CTreeCtrl* tree, HTREEITEM parent) const;
  // Appends, in group order, each channel whose device is known and online.
  void CollectOnlineChannels(std::vector<DevChannel>& out) const;
  int HasChannel(int devId, int channel) const;
  int AddChannel(int devId, int channel);
  int RemoveChannel(int devId, int channel);
  int RemoveChannelAt(int index);
  DevChannel GetChannelAt(int index) const;
  bool IsEmpty() const { return channels.empty(); }
  void Clear();
};
