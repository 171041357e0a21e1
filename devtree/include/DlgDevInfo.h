// The device information window: status and details of one device. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgDevInfo : public CDlgPopupBase {
 public:
  enum { IDD = 208 };
  explicit CDlgDevInfo(CWnd* pParent = nullptr);

  // The device the window shows.
  void SetDevId(int devId) { m_nDevId = devId; }
  int GetDevId() const { return m_nDevId; }

 private:
  int m_nDevId = -1;
};
