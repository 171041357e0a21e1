#include "DlgZephTalkBack.h"

CDlgZephTalkBack::CDlgZephTalkBack(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
