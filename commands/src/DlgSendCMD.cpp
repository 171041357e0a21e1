#include "DlgSendCMD.h"

CDlgSendCMD::CDlgSendCMD(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
