#include "DlgDevFence.h"

CDlgDevFence::CDlgDevFence(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
