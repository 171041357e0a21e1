#include "DlgAreaUpload.h"

CDlgAreaUpload::CDlgAreaUpload(CWnd* pParent) : CDlgPopupBase(IDD, pParent) {}
