#include "VMgrGroup.h"

#include "AutoLock.h"
#include "FactoryGroup.h"

#include <vector>

CVMgrGroup* CVMgrGroup::GetInstance() {
  static CVMgrGroup instance;
  return &instance;
}

CVMgrGroup::~CVMgrGroup() {
  CAutoLock lock(&m_Lock);
  for (auto& entry : m_mapGroup) CFactoryGroup::Destroy(entry.second);
  m_mapGroup.clear();
}

bool CVMgrGroup::AddGroup(CDevGroup* group) {
  if (group == nullptr) return false;
  CAutoLock lock(&m_Lock);
  return m_mapGroup.emplace(group->GetInfo()->nID, group).second;
}

CDevGroup* CVMgrGroup::FindGroup(int groupId) {
  CAutoLock lock(&m_Lock);
  auto found = m_mapGroup.find(groupId);
  return found != m_mapGroup.end() ? found->second : nullptr;
}

void CVMgrGroup::CopyMap(std::map<int, CDevGroup*>& out) {
  CAutoLock lock(&m_Lock);
  out = m_mapGroup;
}

int CVMgrGroup::GetGroupTree(int groupId, _GPSGroupInfo& info, std::map<int, _GPSGroupInfo>& parents,
                             std::map<int, _GPSGroupInfo>& children) {
  CAutoLock lock(&m_Lock);
  auto found = m_mapGroup.find(groupId);
  if (found == m_mapGroup.end()) return 0;
  info = *found->second->GetInfo();
  CollectParents(groupId, info.nParentID, parents);

  std::map<int, _GPSGroupInfo> direct;
  std::map<int, _GPSGroupInfo> remaining;
  for (auto& [id, group] : m_mapGroup) {
    const _GPSGroupInfo& record = *group->GetInfo();
    if (record.nParentID == groupId) {
      children.emplace(id, record);
      direct.emplace(id, record);
    } else if (id != groupId && parents.count(id) == 0) {
      remaining.emplace(id, record);
    }
  }
  for (auto& entry : direct) CollectDescendants(entry.first, remaining, children);
  return 1;
}

// Server data may hold a parent cycle: the walk ends at a group already taken.
void CVMgrGroup::CollectParents(int groupId, int parentId, std::map<int, _GPSGroupInfo>& parents) {
  while (parentId != groupId) {
    auto found = m_mapGroup.find(parentId);
    if (found == m_mapGroup.end()) return;
    const _GPSGroupInfo& record = *found->second->GetInfo();
    if (!parents.emplace(parentId, record).second) return;
    parentId = record.nParentID;
  }
}

void CVMgrGroup::CollectDescendants(int parentId, std::map<int, _GPSGroupInfo>& remaining,
                                    std::map<int, _GPSGroupInfo>& children) {
  std::vector<int> pending{parentId};
  while (!pending.empty()) {
    const int current = pending.back();
    pending.pop_back();
    for (auto it = remaining.begin(); it != remaining.end();) {
      if (it->second.nParentID == current) {
        children.emplace(it->first, it->second);
        pending.push_back(it->first);
        it = remaining.erase(it);
      } else {
        ++it;
      }
    }
  }
}
