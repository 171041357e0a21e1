#include "DlgDevSearchFence.h"

CDlgDevSearchFence::CDlgDevSearchFence(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
