// The alarm picture window. So far its skinned frame.
#pragma once

#include "DlgPopupBase.h"

class CDlgAlarmPic : public CDlgPopupBase {
 public:
  enum { IDD = 312 };
  explicit CDlgAlarmPic(CWnd* pParent = nullptr);

  // "shown/count" of the pictures.
  CString GetCounterText() const { return m_strCounter; }

 protected:
  BOOL OnInitDialog() override;

 private:
  CString m_strCounter;
};
