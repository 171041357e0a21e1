// One company or group node of the fleet tree, with its display name and the
// state that keeps the tree from queuing the same refresh twice.
#pragma once

#include <afx.h>
#include <atlstr.h>

#include "GpsRecords.h"

class CDevGroup : public CObject {
 public:
  CDevGroup();

  void SetInfo(const _GPSGroupInfo* info);
  const _GPSGroupInfo* GetInfo() const;
  const CString& GetName();
  // A new request while a refresh task is queued (2) is refused; 0 always clears.
  void SetUpdateState(int state);
  int GetUpdateState() const;

 private:
  int m_nUpdateState = 0;
  CString m_strName;
  _GPSGroupInfo m_Info;
};
