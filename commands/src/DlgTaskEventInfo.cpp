/*
 * Shows a task event and carries the operator's answer through two steps. Accept or reject goes to
 * the device as port data, and a successful reply makes OnPortReply send the event record to the
 * server over a user-transparent channel. A server reply whose first word is zero marks the record
 * confirmed, tells the parent and closes the dialog. The two static callbacks only post to
 * m_hNotify; the dialog's own state changes in its message handlers.
 */
#include "DlgTaskEventInfo.h"

#include <cstring>
#include <memory>
#include <string>

#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "wirox.h"

namespace {

const char kReportTag[] = "@PUXA05";

}  // namespace

// Joins four bytes, low byte first, at whatever alignment: 02 01 00 00 gives 258. The last byte,
// offset + 3, must still lie inside ucData.
uint32_t TaskEventRecord::GetWord(size_t offset) const {
  return static_cast<uint32_t>(ucData[offset]) | static_cast<uint32_t>(ucData[offset + 1]) << 8 |
         static_cast<uint32_t>(ucData[offset + 2]) << 16 | static_cast<uint32_t>(ucData[offset + 3]) << 24;
}

// The inverse of GetWord: 258 is stored as 02 01 00 00.
void TaskEventRecord::SetWord(size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) ucData[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

BEGIN_MESSAGE_MAP(CDlgTaskEventInfo, CDlgPopupBase)
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgTaskEventInfo::IDC_ACCEPT, OnAccept)
ON_BN_CLICKED(CDlgTaskEventInfo::IDC_REJECT, OnReject)
ON_MESSAGE(WM_TASK_EVENT_PORT_REPLY, OnPortReply)
ON_MESSAGE(WM_TASK_EVENT_SERVER_REPLY, OnServerReply)
END_MESSAGE_MAP()

CDlgTaskEventInfo::CDlgTaskEventInfo(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Covers a request left when OnDestroy did not run; a handle already released is null and is
// skipped.
CDlgTaskEventInfo::~CDlgTaskEventInfo() { ReleaseRequest(); }

void CDlgTaskEventInfo::SetDevIdno(const char* idno) {
  // Clearing the buffer and copying one byte less than its size keeps the number terminated; a
  // null idno leaves it empty.
  memset(m_szDevIdno, 0, sizeof(m_szDevIdno));
  if (idno != nullptr) strncpy(m_szDevIdno, idno, sizeof(m_szDevIdno) - 1);
}

void CDlgTaskEventInfo::SetTexts(const CString& text1005, const CString& text1004, const CString& text1000,
                                 const CString& text1007, const CString& text1006) {
  m_strText1005 = text1005;
  m_strText1004 = text1004;
  m_strText1000 = text1000;
  m_strText1007 = text1007;
  m_strText1006 = text1006;
}

void CDlgTaskEventInfo::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ACCEPT, m_btnAccept);
  DDX_Control(pDX, IDC_REJECT, m_btnReject);
  DDX_Text(pDX, IDC_TEXT_1005, m_strText1005);
  DDX_Text(pDX, IDC_TEXT_1004, m_strText1004);
  DDX_Text(pDX, IDC_TEXT_1000, m_strText1000);
  DDX_Text(pDX, IDC_TEXT_1007, m_strText1007);
  DDX_Text(pDX, IDC_REMARK, m_strRemark);
  DDV_MaxChars(pDX, m_strRemark, kMaxRemark);
  DDX_Text(pDX, IDC_TEXT_1006, m_strText1006);
}

BOOL CDlgTaskEventInfo::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  // The static callbacks post to this handle, so it must be set before a request or a channel is
  // opened.
  m_hNotify = GetSafeHwnd();
  SendDlgItemMessage(IDC_REMARK, EM_SETLIMITTEXT, kMaxRemark);
  m_btnAccept.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnReject.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnAccept.SetText(LangText(82407));
  m_btnReject.SetText(LangText(82406));
  const int captions[] = {1558, 1559, 1253, 1254, 1560, 1561};
  // The text numbers run on in array order: caption 1558 gets 82409, 1253 gets 82411 and 1561 gets
  // 82414.
  for (int i = 0; i < 6; ++i) SetDlgItemText(captions[i], LangText(82409 + i));
  return TRUE;
}

void CDlgTaskEventInfo::OnAccept() { Answer("0,"); }

void CDlgTaskEventInfo::OnReject() { Answer("1,"); }

// The remark as the operator has edited it goes with the answer.
void CDlgTaskEventInfo::Answer(const char* prefix) {
  if (GetSafeHwnd() != nullptr) GetDlgItemText(IDC_REMARK, m_strRemark);
  // The remark is cut in characters, then prefix and remark together in encoded bytes. Accepting
  // with the remark "late" sends "0,late".
  const std::string data = ServerText::Encode(CString(prefix) + m_strRemark.Left(kMaxRemark), CP_ACP, kMaxAnswerBytes);
  // A second answer replaces a pending one: the old handle has to go before the call below stores
  // a new one in m_hRequest.
  ReleaseRequest();
  WIROX_MCTransparentPortData(m_szDevIdno, kPortKind, data.data(), static_cast<int>(data.size()), this,
                              &CDlgTaskEventInfo::OnPortReplyCB, &m_hRequest);
}

void CDlgTaskEventInfo::ReleaseRequest() {
  if (m_hRequest == nullptr) return;
  WIROX_MCReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
}

// A successful post hands the message to OnPortReply, which releases it; when it cannot be posted
// it has to be released here.
void CDlgTaskEventInfo::OnPortReplyCB(void* message, void* user) {
  const auto* window = static_cast<const CDlgTaskEventInfo*>(user);
  if (window == nullptr || window->m_hNotify == nullptr ||
      !::PostMessageW(window->m_hNotify, WM_TASK_EVENT_PORT_REPLY, 0, reinterpret_cast<LPARAM>(message))) {
    WIROX_MCReleaseMsg(message);
  }
}

LRESULT CDlgTaskEventInfo::OnPortReply(WPARAM, LPARAM lParam) {
  // The number is the dialog's default-button message too; that one carries
  // no reply.
  void* message = reinterpret_cast<void*>(lParam);
  if (message == nullptr) return 0;
  // The result is read first because the message is gone after the release.
  const int result = WIROX_MCMsgGetResult(message);
  WIROX_MCReleaseMsg(message);
  ReleaseRequest();
  // A failed answer reports nothing to the server and leaves the dialog open, so the operator can
  // answer again.
  if (result != 0) {
    ShowMsgTip(LangText(39741), L"", 0);
    return 0;
  }
  ShowMsgTip(LangText(39742), L"", 0);
  ReportEvent();
  return 0;
}

// Marks a copy of the record, so m_record keeps its own words until the server has replied. The
// seven tag characters go in without a terminator, into a block that was zeroed beforehand.
TaskEventReport CDlgTaskEventInfo::BuildReport() const {
  TaskEventReport report{};
  memcpy(report.szTag, kReportTag, sizeof(kReportTag) - 1);
  report.Record = m_record;
  report.Record.SetWord(kWordReported, 2);
  report.Record.SetWord(kWordConfirmed, 1);
  return report;
}

void CDlgTaskEventInfo::ReportEvent() {
  // The channel is opened for the first report and used again by later ones; if it cannot be
  // opened, nothing is sent.
  if (m_hChannel == nullptr) {
    WIROX_OpenUserTransparent(&m_hChannel);
    if (m_hChannel == nullptr) return;
    WIROX_RegUserTransparentCB(m_hChannel, this, &CDlgTaskEventInfo::OnChannelCB);
  }
  const TaskEventReport report = BuildReport();
  WIROX_SetUserTransData(m_hChannel, &report, sizeof(report));
  WIROX_StartUserTransparent(m_hChannel);
}

void CDlgTaskEventInfo::OnChannelCB(int, const char* data, int length, void* user) {
  const auto* window = static_cast<const CDlgTaskEventInfo*>(user);
  if (window == nullptr || data == nullptr || length <= 0) return;
  auto block = std::make_unique<std::string>(data, static_cast<size_t>(length));
  // The string belongs to the posted message only once the post has succeeded; otherwise the
  // unique_ptr still frees it.
  if (::PostMessageW(window->m_hNotify, WM_TASK_EVENT_SERVER_REPLY, reinterpret_cast<WPARAM>(block.get()), length)) {
    block.release();
  }
}

// A reply shorter than one word confirms nothing.
LRESULT CDlgTaskEventInfo::OnServerReply(WPARAM wParam, LPARAM) {
  // Takes over the string that OnChannelCB released, so each return below frees it.
  std::unique_ptr<std::string> block(reinterpret_cast<std::string*>(wParam));
  if (!block || block->size() < sizeof(uint32_t)) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(block->data());
  const uint32_t first = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  // A nonzero word leaves the record unconfirmed and the dialog open.
  if (first != 0) return 0;
  m_record.SetWord(kWordConfirmed, 1);
  CWnd* parent = GetParent();
  if (parent != nullptr) parent->PostMessage(WM_TASK_EVENT_DONE, m_record.GetWord(0), static_cast<LPARAM>(-1));
  OnOK();
  return 0;
}

void CDlgTaskEventInfo::OnDestroy() {
  CDlgPopupBase::OnDestroy();
  if (m_hChannel != nullptr) {
    // The callback is taken off before the channel is stopped and closed, so the channel no longer
    // holds a pointer to this dialog.
    WIROX_RegUserTransparentCB(m_hChannel, nullptr, nullptr);
    WIROX_StopUserTransparent(m_hChannel);
    WIROX_CloseUserTransparent(m_hChannel);
    m_hChannel = nullptr;
  }
  ReleaseRequest();
}
