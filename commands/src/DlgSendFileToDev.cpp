#include "DlgSendFileToDev.h"

CDlgSendFileToDev::CDlgSendFileToDev(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
