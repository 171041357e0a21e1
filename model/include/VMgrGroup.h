// The registry of the user's companies and groups, by group id, with the walk
// of the group tree. It owns the groups and destroys them at exit.
#pragma once

#include <map>

#include "DevGroup.h"
#include "MutexLock.h"

class CVMgrGroup {
 public:
  static CVMgrGroup* GetInstance();
  ~CVMgrGroup();
  CVMgrGroup(const CVMgrGroup&) = delete;
  CVMgrGroup& operator=(const CVMgrGroup&) = delete;

  bool AddGroup(CDevGroup* group);
  CDevGroup* FindGroup(int groupId);
  void CopyMap(std::map<int, CDevGroup*>& out);
  // 1 with the group's record, its ancestors and all its descendants; 0 when
  // the id is unknown.
  int GetGroupTree(int groupId, _GPSGroupInfo& info, std::map<int, _GPSGroupInfo>& parents,
                   std::map<int, _GPSGroupInfo>& children);

 private:
  CVMgrGroup() = default;
  void CollectParents(int groupId, int parentId, std::map<int, _GPSGroupInfo>& parents);
  void CollectDescendants(int parentId, std::map<int, _GPSGroupInfo>& remaining,
                          std::map<int, _GPSGroupInfo>& children);

  CMutexLock m_Lock;
  std::map<int, CDevGroup*> m_mapGroup;
};
