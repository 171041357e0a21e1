/*
 * Exchanges plain text with one device, named by m_strIdno, over a transparent channel and shows
 * both directions in a running log. OnInitDialog opens the channel and hands the library two
 * callbacks with this window as user data. Incoming bytes travel from OnTranData as a posted heap
 * string to OnReceived, which decodes and logs them; OnSend encodes the typed text, passes it to
 * the channel and logs it too. CloseChannel runs from both DestroyWindow and the destructor.
 */
#include "DlgDataTrans.h"

#include <memory>
#include <string>

#include "Language.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "ServerText.h"
#include "strell.h"

namespace {

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDataTrans, CDlgPopupBase)
ON_BN_CLICKED(CDlgDataTrans::IDC_CLOSE, OnCloseButton)
ON_BN_CLICKED(CDlgDataTrans::IDC_SEND, OnSend)
ON_MESSAGE(WM_DATA_TRANS_RECEIVED, OnReceived)
END_MESSAGE_MAP()

CDlgDataTrans::CDlgDataTrans(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

CDlgDataTrans::~CDlgDataTrans() { CloseChannel(); }

void CDlgDataTrans::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RECEIVE, m_edtReceive);
  DDX_Control(pDX, IDC_CLOSE, m_btnClose);
  DDX_Control(pDX, IDC_SEND, m_btnSend);
}

CString CDlgDataTrans::TimeStamp() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  CString stamp;
  stamp.Format(L"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
               now.wSecond);
  return stamp;
}

BOOL CDlgDataTrans::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  m_btnClose.SetImages(nullptr, nullptr, nullptr, nullptr);
  m_btnSend.SetImages(nullptr, nullptr, nullptr, nullptr);
  SendDlgItemMessage(IDC_SEND_TEXT, EM_SETLIMITTEXT, 1024);
  // The data callback posts to this handle, so it is stored before the callbacks are registered.
  m_hNotify = GetSafeHwnd();
  if (m_hChannel == 0) {
    const std::string idno = ServerText::Encode(m_strIdno, CP_ACP, 64);
    const int opened = STRELL_QTOpenQueryTransparent(&m_hChannel, idno.c_str());
    STRELL_QTSetQueryTransparentMsgCB(m_hChannel, this, &CDlgDataTrans::OnTranMsg);
    STRELL_QTSetQueryTransparentDataCB(m_hChannel, this, &CDlgDataTrans::OnTranData);
    CString entry = TimeStamp() + L"提示\r\n" + m_strIdno;
    entry += opened == 0 ? L"初始化透传连接成功" : L"初始化透传连接失败";
    entry += L"\r\n";
    m_edtReceive.SetWindowText(entry);
    // Scrolling by the whole line count overshoots, and the edit control stops at its last line,
    // which leaves the newest entry in view.
    m_edtReceive.LineScroll(m_edtReceive.GetLineCount());
  }
  GetDlgItem(IDC_SEND_TEXT)->SetFocus();
  // FALSE tells the dialog manager to keep the focus set above instead of moving it to the first
  // control.
  return FALSE;
}

void CDlgDataTrans::OnTranMsg(int, void*) {}

// Library thread: the window takes the bytes on its own thread.
void CDlgDataTrans::OnTranData(const char* data, int length, void* user) {
  const auto* window = static_cast<const CDlgDataTrans*>(user);
  if (window == nullptr || data == nullptr || length <= 0) return;
  // The bytes are copied by length, so the text outlives the callback's buffer and needs no
  // terminator there.
  auto text = std::make_unique<std::string>(data, static_cast<size_t>(length));
  // Ownership passes to the message only if it was queued; when posting fails, the unique_ptr
  // frees the string here.
  if (::PostMessageW(window->m_hNotify, WM_DATA_TRANS_RECEIVED, 0, reinterpret_cast<LPARAM>(text.get()))) {
    text.release();
  }
}

LRESULT CDlgDataTrans::OnReceived(WPARAM, LPARAM lParam) {
  // Takes back the string released in OnTranData, so it is freed on leaving this handler.
  std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
  if (!text) return 0;
  CString entry;
  const CString received = ServerText::Decode(text->c_str(), CP_ACP, -1);
  entry.Format(L"%s接受消息\r\n%s", TimeStamp().GetString(), received.GetString());
  AppendEntry(entry);
  return 0;
}

void CDlgDataTrans::AppendEntry(const CString& entry) {
  // The log is emptied before it grows further, which bounds the text that is read and rewritten
  // for each entry.
  if (m_edtReceive.GetLineCount() > kMaxLines) m_edtReceive.SetWindowText(L"");
  CString content;
  m_edtReceive.GetWindowText(content);
  content = content.IsEmpty() ? entry : content + L"\r\n" + entry + L"\r\n";
  m_edtReceive.SetWindowText(content);
  m_edtReceive.LineScroll(m_edtReceive.GetLineCount());
}

void CDlgDataTrans::OnSend() {
  CString text;
  GetDlgItemText(IDC_SEND_TEXT, text);
  if (text.IsEmpty()) {
    ShowMsgTip(LangText(39714), L"", 0);
    return;
  }
  if (text.GetLength() > kMaxText) {
    CString tip;
    tip.Format(LangText(39716), static_cast<int>(kMaxText));
    ShowMsgTip(tip, L"", 0);
    return;
  }
  if (m_hChannel != 0) {
    // Allows four bytes for each wide character, so a text of kMaxText characters has room in a
    // multi-byte code page.
    const std::string ansi = ServerText::Encode(text, CP_ACP, static_cast<size_t>(kMaxText) * 4);
    STRELL_QTSendTranData(m_hChannel, ansi.c_str());
  }
  SetDlgItemText(IDC_SEND_TEXT, L"");
  CString entry;
  entry.Format(L"%s发送消息\r\n%s", TimeStamp().GetString(), text.GetString());
  AppendEntry(entry);
}

void CDlgDataTrans::OnCloseButton() { EndDialog(IDCANCEL); }

void CDlgDataTrans::CloseChannel() {
  // A zero handle means no channel, which makes the second call, from the destructor, do nothing.
  if (m_hChannel == 0) return;
  STRELL_QTStopQueryTransparent(m_hChannel);
  STRELL_QTCloseQueryTransparent(m_hChannel);
  m_hChannel = 0;
}

BOOL CDlgDataTrans::DestroyWindow() {
  // Done while the window still exists, because the data callback posts to its handle.
  CloseChannel();
  return CDlgPopupBase::DestroyWindow();
}
