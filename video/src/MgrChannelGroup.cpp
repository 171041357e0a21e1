/*
 * Keeps named groups of device channels in memory and in one binary file under the user's folder.
 * Load fills m_groups from that file, the lookups work on the list, and each successful change
 * ends in Save, which rewrites the whole file. The file is a run of raw records, a group header
 * followed by its channel pairs, so changing the layout of either structure makes existing files
 * unreadable. The changing methods return 1 when the list was altered and 0 when it was not.
 */
#include "MgrChannelGroup.h"

#include <afxcmn.h>

#include <cstring>

#include "DevBase.h"
#include "MgrConfig.h"
#include "VMgrDevice.h"

namespace {

constexpr size_t kGroupPathChars = 260;

// The name in the ANSI code page, cut to the record's 63 bytes without
// splitting a double-byte character.
void StoreGroupName(LPCTSTR name, char (&out)[64]) {
  std::memset(out, 0, sizeof(out));
  const int wideLength = static_cast<int>(wcslen(name));
  // Shortens the name by one character until it fits. With 40 double-byte characters the first try
  // needs 80 bytes, and the loop stops at 31 characters and 62 bytes.
  for (int take = wideLength; take > 0; --take) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name, take, nullptr, 0, nullptr, nullptr);
    if (bytes > 0 && bytes < static_cast<int>(sizeof(out))) {
      WideCharToMultiByte(CP_ACP, 0, name, take, out, bytes, nullptr, nullptr);
      return;
    }
  }
}

// A pair stays only when its device is known and has that channel.
bool IsLoadableChannel(const DevChannel& pair) {
  // Devices must be registered before Load runs: a pair dropped here is also gone from the file
  // after the next Save.
  CDevBase* device = CVMgrDevice::GetInstance()->FindById(pair.nDevId);
  return device != nullptr && pair.nChannel >= 0 && pair.nChannel < device->GetChannelCount();
}

// At the end of the file ReadFile succeeds with fewer bytes, so the size is compared as well.
bool ReadExactly(HANDLE file, void* buffer, DWORD size) {
  DWORD read = 0;
  return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

}  // namespace

CString CMgrChannelGroup::GetFilePath() const {
  CString path = CMgrConfig::GetInstance()->GetUserFolder();
  path += L"\\VideoPollGroup";
  path += L"\\GroupInfo.ini";
  return static_cast<size_t>(path.GetLength()) < kGroupPathChars ? path : CString();
}

void CMgrChannelGroup::Load() {
  const CString path = GetFilePath();
  if (path.IsEmpty()) return;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  ChannelGroup group;
  while (ReadExactly(file, &group.info, sizeof(group.info))) {
    // A stored name that fills all 64 bytes would otherwise run on into the next field.
    group.info.szName[sizeof(group.info.szName) - 1] = '\0';
    group.channels.clear();
    for (int i = 0; i < group.info.nCount; ++i) {
      DevChannel pair;
      if (!ReadExactly(file, &pair, sizeof(pair))) break;
      // A rejected pair has still been read, which keeps the file position at the next record.
      if (IsLoadableChannel(pair)) group.channels.push_back(pair);
    }
    m_groups.push_back(group);
  }
  CloseHandle(file);
}

void CMgrChannelGroup::Save() {
  const CString path = GetFilePath();
  if (path.IsEmpty()) return;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  for (ChannelGroup& group : m_groups) {
    // The count from Load may include rejected pairs, so it is taken anew from the list.
    group.info.nCount = static_cast<int16_t>(group.channels.size());
    WriteFile(file, &group.info, sizeof(group.info), &written, nullptr);
    if (!group.channels.empty()) {
      WriteFile(file, group.channels.data(), static_cast<DWORD>(group.channels.size() * sizeof(DevChannel)), &written,
                nullptr);
    }
  }
  FlushFileBuffers(file);
  CloseHandle(file);
}

// The result points into m_groups, so use it before groups are added or removed.
ChannelGroup* CMgrChannelGroup::FindGroup(LPCTSTR name) {
  for (ChannelGroup& group : m_groups) {
    if (group.GetName() == name) return &group;
  }
  return nullptr;
}

int CMgrChannelGroup::AddGroup(LPCTSTR name, int interval) {
  if (FindGroup(name) != nullptr) return 0;
  ChannelGroup group;
  StoreGroupName(name, group.info.szName);
  group.info.nInterval = static_cast<int16_t>(interval);
  m_groups.push_back(group);
  Save();
  return 1;
}

int CMgrChannelGroup::RemoveGroup(LPCTSTR name) {
  char stored[64];
  // The name gets the same conversion and cut as in AddGroup, so that stored bytes are compared
  // with stored bytes.
  StoreGroupName(name, stored);
  for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
    if (std::strncmp(it->info.szName, stored, sizeof(stored)) == 0) {
      m_groups.erase(it);
      Save();
      return 1;
    }
  }
  return 0;
}

int CMgrChannelGroup::AddChannel(LPCTSTR group, int devId, int channel) {
  ChannelGroup* found = FindGroup(group);
  if (found == nullptr || !found->AddChannel(devId, channel)) return 0;
  Save();
  return 1;
}

int CMgrChannelGroup::RemoveChannel(LPCTSTR group, int devId, int channel) {
  ChannelGroup* found = FindGroup(group);
  if (found == nullptr || !found->RemoveChannel(devId, channel)) return 0;
  Save();
  return 1;
}

int CMgrChannelGroup::RemoveChannelAt(LPCTSTR group, int index) {
  ChannelGroup* found = FindGroup(group);
  if (found == nullptr || !found->RemoveChannelAt(index)) return 0;
  Save();
  return 1;
}

int CMgrChannelGroup::HasChannel(LPCTSTR group, int devId, int channel) {
  ChannelGroup* found = FindGroup(group);
  return found != nullptr ? found->HasChannel(devId, channel) : 0;
}

// A pair that is absent gives the number of channels, 3 in a group of three, and an unknown group
// gives 0.
int CMgrChannelGroup::IndexOfChannel(LPCTSTR group, int devId, int channel) {
  ChannelGroup* found = FindGroup(group);
  if (found == nullptr) return 0;
  int index = 0;
  for (const DevChannel& pair : found->channels) {
    if (pair.nDevId == devId && pair.nChannel == channel) return index;
    ++index;
  }
  return index;
}

void CMgrChannelGroup::FillTree(CTreeCtrl* tree) {
  tree->DeleteAllItems();
  for (const ChannelGroup& group : m_groups) {
    HTREEITEM root = tree->InsertItem(group.GetName(), TVI_ROOT, TVI_LAST);
    group.FillTreeChildren(tree, root);
  }
}
