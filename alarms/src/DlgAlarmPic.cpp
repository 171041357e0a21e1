#include "DlgAlarmPic.h"

CDlgAlarmPic::CDlgAlarmPic(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}

BOOL CDlgAlarmPic::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_strCounter.Format(L"%d/%d", 0, 0);
  return TRUE;
}
