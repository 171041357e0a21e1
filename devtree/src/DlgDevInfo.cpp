#include "DlgDevInfo.h"

CDlgDevInfo::CDlgDevInfo(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
