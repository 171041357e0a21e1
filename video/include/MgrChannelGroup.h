// CMgrChannelGroup: the logged-in user's channel groups, kept in the binary
// file "VideoPollGroup\GroupInfo.ini" of the user folder. Groups are known by
// name; every edit through the manager is written to the file at once.
#pragma once

#include <list>

#include "ChannelGroup.h"
#include "StaticObject.h"

class CTreeCtrl;

class CMgrChannelGroup : public CStaticObject<CMgrChannelGroup> {
 public:
  CMgrChannelGroup() = default;

  // Appends the groups of the file; the list is not cleared first.
  void Load();
  void Save();
  // The file's path, or empty when it would not fit the path buffer.
  CString GetFilePath() const;

  ChannelGroup* FindGroup(LPCTSTR name);
  int AddGroup(LPCTSTR name, int interval);
  int RemoveGroup(LPCTSTR name);
  int AddChannel(LPCTSTR group, int devId, int channel);
  int RemoveChannel(LPCTSTR group, int devId, int channel);
  int RemoveChannelAt(LPCTSTR group, int index);
  int HasChannel(LPCTSTR group, int devId, int channel);
  int IndexOfChannel(LPCTSTR group, int devId, int channel);
  void FillTree(CTreeCtrl* tree);
  int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
  const std::list<ChannelGroup>& GetGroups() const { return m_groups; }

 private:
  std::list<ChannelGroup> m_groups;
};
