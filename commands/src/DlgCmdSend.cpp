#include "DlgCmdSend.h"

CDlgCmdSend::CDlgCmdSend(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
