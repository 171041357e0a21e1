#include "DlgEquipmentPromote.h"

CDlgEquipmentPromote::CDlgEquipmentPromote(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
