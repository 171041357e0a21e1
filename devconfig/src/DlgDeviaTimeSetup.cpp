/*
 * Sends a number of minutes, typed by the operator, to a device as transparent port data. OnSend
 * validates the text and starts the request, OnReplyCB passes the answer to the window as
 * WM_DEVIA_TIME_REPLY, and OnReply reports the result and closes the dialog. SetDevIdno has to
 * name the device before anything is sent. m_hRequest holds at most one outstanding request.
 */
#include "DlgDeviaTimeSetup.h"

#include <cstring>
#include <cwchar>

#include "Language.h"
#include "McReply.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "wirox.h"

namespace {

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDeviaTimeSetup, CDlgPopupBase)
ON_BN_CLICKED(CDlgDeviaTimeSetup::IDC_SEND, OnSend)
ON_BN_CLICKED(CDlgDeviaTimeSetup::IDC_CANCEL, OnCancelButton)
ON_MESSAGE(CDlgDeviaTimeSetup::WM_DEVIA_TIME_REPLY, OnReply)
END_MESSAGE_MAP()

CDlgDeviaTimeSetup::CDlgDeviaTimeSetup(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Covers a cancel while an answer is still due, since OnCancelButton ends the dialog without
// releasing the request.
CDlgDeviaTimeSetup::~CDlgDeviaTimeSetup() { ReleaseRequest(); }

// A longer id is cut to fit. The buffer is zeroed first and its last byte is not written by the
// copy, so the text stays terminated. Null leaves it empty.
void CDlgDeviaTimeSetup::SetDevIdno(const char* idno) {
  std::memset(m_szDevIdno, 0, sizeof(m_szDevIdno));
  if (idno != nullptr) std::strncpy(m_szDevIdno, idno, sizeof(m_szDevIdno) - 1);
}

void CDlgDeviaTimeSetup::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEND, m_btnSend);
  DDX_Control(pDX, IDC_CANCEL, m_btnCancel);
  DDX_Text(pDX, IDC_TIME, m_strTime);
}

BOOL CDlgDeviaTimeSetup::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // OnReplyCB posts to this handle, so it must be set before OnSend can start a request.
  m_hNotify = GetSafeHwnd();
  SetWindowText(LangText(82404));
  SetDlgItemText(1555, LangText(82405));
  m_btnSend.SetWindowText(LangText(10001));
  m_btnCancel.SetWindowText(LangText(10003));
  m_btnSend.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnCancel.SetImages(nullptr, nullptr, nullptr, nullptr);
  SendDlgItemMessage(IDC_TIME, EM_SETLIMITTEXT, 2);
  return TRUE;
}

// The text goes as typed, so it must be the number checked and nothing else.
std::string CDlgDeviaTimeSetup::BuildData(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::string();
  }
  const long minutes = std::wcstol(text, nullptr, 10);
  if (minutes < kMinMinutes || minutes > kMaxMinutes) return std::string();
  return ServerText::Encode(text, CP_ACP, 2);
}

// The window stays open until the device answers or the operator cancels.
void CDlgDeviaTimeSetup::OnSend() {
  UpdateData(TRUE);
  const std::string data = BuildData(m_strTime);
  if (data.empty()) {
    ShowMsgTip(LangText(10528), L"", 0);
    return;
  }
  // A second press drops the earlier request, so its handle is not lost when the call below stores
  // a new one.
  ReleaseRequest();
  // A refused call brings no answer to wait for.
  if (WIROX_MCTransparentPortData(m_szDevIdno, kPortKind, data.data(), static_cast<int>(data.size()), this,
                                  &CDlgDeviaTimeSetup::OnReplyCB, &m_hRequest) != 0) {
    // The window stays open after a refused call, so the operator can try again.
    ReleaseRequest();
    ShowMsgTip(LangText(39741), L"", 0);
  }
}

void CDlgDeviaTimeSetup::OnCancelButton() { EndDialog(IDCANCEL); }

void CDlgDeviaTimeSetup::ReleaseRequest() {
  if (m_hRequest == nullptr) return;
  WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

void CDlgDeviaTimeSetup::OnReplyCB(void* message, void* user) {
  const auto* window = static_cast<const CDlgDeviaTimeSetup*>(user);
  PostMcReply(window != nullptr ? window->m_hNotify : nullptr, WM_DEVIA_TIME_REPLY, 0,
              reinterpret_cast<LPARAM>(message), message);
}

// The result is read before the message is released. Success and failure show different texts, but
// both close the dialog with IDOK.
LRESULT CDlgDeviaTimeSetup::OnReply(WPARAM, LPARAM lParam) {
  void* message = reinterpret_cast<void*>(lParam);
  if (message == nullptr) return 0;
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  ReleaseRequest();
  ShowMsgTip(LangText(result != 0 ? 39741 : 39742), L"", 0);
  EndDialog(IDOK);
  return 0;
}
