#include "DlgDownload.h"

#include "DownObject.h"
#include "xCallBackNotifierBase.h"

BEGIN_MESSAGE_MAP(CDlgDownload, CDlgPopupBase)
ON_MESSAGE(WM_TASK_PROGRESS, OnTaskProgress)
END_MESSAGE_MAP()

CDlgDownload::CDlgDownload(CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_pNotify(pParent) {}

LRESULT CDlgDownload::OnTaskProgress(WPARAM wParam, LPARAM lParam) {
  auto* object = reinterpret_cast<CDownObject*>(lParam);
  if (object == nullptr) return 0;
  object->SetNotify(m_pNotify != nullptr ? m_pNotify->GetSafeHwnd() : nullptr, static_cast<UINT>(wParam));
  object->Start();
  return 0;
}
