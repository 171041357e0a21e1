#include "DlgDevSendMessage.h"

CDlgDevSendMessage::CDlgDevSendMessage(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
