// The area upload window: sends user map areas to devices. So far its frame,
// the area list (rows keyed by the area's id) and the devices it is given.
#pragma once

#include <afxcmn.h>

#include <vector>

#include "DlgPopupBase.h"

class CDlgAreaUpload : public CDlgPopupBase {
 public:
  enum { IDD = 460, IDC_AREA_LIST = 1257 };
  enum { COL_NAME, COL_CATEGORY, COL_TEXT };
  explicit CDlgAreaUpload(CWnd* pParent = nullptr);

  // Adds the devices of a set (kind 1 all, 2 a group with its sub-groups,
  // 3 one device) that can take areas: special models that are online.
  // `clear` empties the device list first.
  void AddDevices(int kind, int id, BOOL clear);
  const std::vector<int>& GetDevIds() const { return m_vecDevIds; }
  CListCtrl& GetAreaList() { return m_lstArea; }

 protected:
  BOOL OnInitDialog() override;
  void OnSizeClient(UINT nType, int cx, int cy) override;

 private:
  void AddDevice(int devId);

  CListCtrl m_lstArea;
  std::vector<int> m_vecDevIds;
};
