/*
 * Shows a dialog while one file downloads and closes it with IDOK or IDCANCEL by the outcome. The
 * caller hands over the download object, the file and the local path before the dialog opens;
 * initialisation then directs the download's messages to this window and starts it, and the
 * message handler retries or ends. The download object is stopped here on every way out, but not
 * deleted.
 */
#include "DlgDownload.h"

#include "DownFile.h"
#include "DownObject.h"
#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "xCallBackNotifierBase.h"

namespace {

// The library's answer to a download that met a busy or lost connection.
constexpr int kDownloadRetryCode = -4;
constexpr COLORREF kDownloadTextColor = RGB(51, 51, 51);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDownload, CDlgPopupBase)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_TASK_PROGRESS, OnTaskProgress)
ON_MESSAGE(WM_DOWNLOAD_FILE_MSG, OnDownloadMsg)
END_MESSAGE_MAP()

CDlgDownload::CDlgDownload(CWnd* pParent) : CDlgPopupBase(IDD, pParent), m_pNotify(pParent) {
  RegisterProgramResources();
}

CDlgDownload::~CDlgDownload() { StopDownFile(); }

// Has to precede the dialog's creation, as OnInitDialog reads all three. The pointer is kept and
// the destructor still calls Stop through it, so the object must outlive the dialog.
void CDlgDownload::SetDownFile(CDownFile* download, const RecFileInfo& file, const CString& localPath) {
  m_pDownFile = download;
  m_FileInfo = file;
  m_strLocalPath = localPath;
}

BOOL CDlgDownload::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  if (m_pDownFile != nullptr) m_pDownFile->SetNotify(GetSafeHwnd(), WM_DOWNLOAD_FILE_MSG);
  SetWindowText(LangText(27085));
  SetDlgItemText(IDC_TEXT, LangText(24005));
  m_btnStop.SubclassDlgItem(IDCANCEL, this);
  m_btnStop.SetImages();
  m_btnStop.SetWindowText(LangText(26008));
  if (m_pDownFile != nullptr && StartDownFile() != 1) {
    ShowMsgTip(LangText(24004), L"", 0);
    EndDialog(IDCANCEL);
  }
  return TRUE;
}

int CDlgDownload::StartDownFile() { return m_pDownFile->StartDownFile(&m_FileInfo, m_strLocalPath); }

void CDlgDownload::StopDownFile() {
  if (m_pDownFile != nullptr) m_pDownFile->Stop();
}

LRESULT CDlgDownload::OnTaskProgress(WPARAM wParam, LPARAM lParam) {
  auto* object = reinterpret_cast<CDownObject*>(lParam);
  if (object == nullptr) return 0;
  // The object reports to the window given at construction, not to this dialog, under the message
  // number that came in wParam.
  object->SetNotify(m_pNotify != nullptr ? m_pNotify->GetSafeHwnd() : nullptr, static_cast<UINT>(wParam));
  object->Start();
  return 0;
}

LRESULT CDlgDownload::OnDownloadMsg(WPARAM wParam, LPARAM lParam) {
  if (m_pDownFile == nullptr) return 0;
  switch (static_cast<int>(wParam)) {
    case STRELL_FILE_MSG_FAILED:
      StopDownFile();
      // With one retry left, a first -4 restarts the download and a second closes the dialog. A
      // restart that does not return 1 closes it too.
      if (m_nRetries > 0 && static_cast<int>(lParam) == kDownloadRetryCode) {
        --m_nRetries;
        if (StartDownFile() == 1) break;
      }
      EndDialog(IDCANCEL);
      break;
    case STRELL_FILE_MSG_FINISHED:
      StopDownFile();
      EndDialog(IDOK);
      break;
    default:
      break;
  }
  return 0;
}

// The text stands on the body colour in every skin.
HBRUSH CDlgDownload::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const HBRUSH brush = CDlgPopupBase::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd != nullptr && pWnd->GetDlgCtrlID() == IDC_TEXT) pDC->SetTextColor(kDownloadTextColor);
  return brush;
}

void CDlgDownload::OnCancel() {
  StopDownFile();
  EndDialog(IDCANCEL);
}

void CDlgDownload::OnDestroy() {
  StopDownFile();
  CDlgPopupBase::OnDestroy();
}
