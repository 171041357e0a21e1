#include "DlgDevUpgrade.h"

CDlgDevUpgrade::CDlgDevUpgrade(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
