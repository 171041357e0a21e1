#include "DlgSendSMS.h"

CDlgSendSMS::CDlgSendSMS(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
