/*
 * Keeps a queue of alarms waiting to be confirmed, newest first, and shows one of them with its
 * place in the queue. A confirmation runs its web requests on a worker thread, which works on
 * copies and posts an outcome back to the window; the window then finds the entry again by its
 * serial, since the queue may have changed meanwhile. The server can also confirm an alarm by a
 * pushed notice, before or after the reply. Both ways end in the row's handle flags, and these
 * decide whether the alarm can still be confirmed.
 */
#include "DlgAlarmDeal.h"

#include <rapidjson/document.h>
#include <winhttp.h>

#include <cstring>

#include "ConfigSelvoINI.h"
#include "DlgPaneEvent.h"
#include "DrawHelpers.h"
#include "AlarmMarkerManager.h"
#include "DlgInputPwd.h"
#include "Language.h"
#include "LogWriter.h"
#include "LoginInfo.h"
#include "MgrJsonSubscribe.h"
#include "MsgTip.h"
#include "ProgramResources.h"
#include "StringHelpers.h"
#include "TextHelpers.h"
#include "TrakonDlg.h"
#include "UnitText.h"
#include "VekClientApp.h"
#include "wirox.h"

// What the worker learnt of one confirmation: the bodies of the requests it
// sent (empty when a request failed or was not sent).
struct AlarmDealOutcome {
  uint64_t serial = 0;
  std::string primaryBody;
  // Tells a fallback that failed from one that was not sent: OnConfirmed lets the fallback's
  // verdict count only when this is set.
  bool fallbackSent = false;
  std::string fallbackBody;
};

namespace {

// Both maps belong to the caller of SetAlarmTypeMaps and must outlive their use here. While they
// are null, LookUpDealMap answers -1, as it does for an unknown key.
const std::map<int, int>* g_pDealTypeToBit = nullptr;
const std::map<int, int>* g_pDealBitToType = nullptr;

int LookUpDealMap(const std::map<int, int>* map, int key) {
  if (map == nullptr) return -1;
  auto found = map->find(key);
  return found == map->end() ? -1 : found->second;
}

// A record field filled to its last byte has no closing zero, so the length is bounded by the
// field's size.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The year field counts from 2000, so 24 is written as 2024. FindAlarmByTypeIdnoTime compares this
// text with the time in a notice, so the format must stay the same as the server's.
std::string FormatPacked(const tagPackedTime& time) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", time.YearField() + 2000u, time.Month(),
                time.Day(), time.Hour(), time.Minute(), time.Second());
  return text;
}

std::string FormatLocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

// The root object of a JSON body, or false when the body is empty or no
// JSON object.
bool ParseDealReply(const std::string& body, rapidjson::Document& document) {
  if (body.empty()) return false;
  document.Parse(body.c_str(), body.size());
  // The callers ask for members at once, and rapidjson allows that only on an object.
  return !document.HasParseError() && document.IsObject();
}

// A primary reply answers only with an integer "result"; without one it says
// nothing of the alarm.
bool HasPrimaryResult(const rapidjson::Document& reply) {
  return reply.HasMember("result") && reply["result"].IsInt();
}

bool IsSuccessStatus(DWORD status) { return status >= 200 && status < 300; }

// The host of a web address and whether it asks for TLS.
CString SplitWebScheme(const CString& address, bool& secure) {
  CString host = address;
  secure = false;
  // The scheme is matched in upper or lower case; an address without one is kept whole and counts
  // as plain HTTP.
  if (host.Left(8).CompareNoCase(L"https://") == 0) {
    secure = true;
    host = host.Mid(8);
  } else if (host.Left(7).CompareNoCase(L"http://") == 0) {
    host = host.Mid(7);
  }
  // WinHttpConnect takes a bare host name, so closing slashes have to go.
  host.TrimRight(L'/');
  return host;
}

// The escapes are undone while the text is still bytes, because one multi-byte character can be
// spread over several of them; only then is it widened.
CString AnsiDecoded(const char* field, size_t size) {
  return AnsiToCString(UrlDecodeAnsi(FieldText(field, size).c_str()).c_str());
}

}  // namespace

// The deleter of the queue's rows: erasing an entry empties the row's texts and gives the row back
// to the pool instead of freeing it.
void CDlgAlarmDeal::PoolReturn::operator()(xVirtualAlarmData* row) const {
  row->Reset();
  xVirtualAlarmData::Pool().Release(row);
}

BEGIN_MESSAGE_MAP(CDlgAlarmDeal, CDlgPopupBase)
ON_BN_CLICKED(IDC_PREV, OnBtnPrev)
ON_BN_CLICKED(IDC_NEXT, OnBtnNext)
ON_BN_CLICKED(IDC_CONFIRM, OnBnClickedBtnConfirm)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_MESSAGE(WM_ALARM_CONFIRM_NOTIFY, OnAlarmConfirmNotify)
ON_MESSAGE(WM_ALARM_DEAL_CONFIRMED, OnConfirmed)
END_MESSAGE_MAP()

static_assert(WM_ALARM_CONFIRM_NOTIFY == WM_ALARM_SHIELD_REPLY, "the push posts its notice under this number");

CDlgAlarmDeal::CDlgAlarmDeal(CWnd* pParent) : CDlgPopupBase(IDD, pParent) { RegisterProgramResources(); }

// Destroying a std::thread that is still joinable ends the process.
CDlgAlarmDeal::~CDlgAlarmDeal() { JoinWorker(); }

// Only the pointers are kept, and they are shared by all instances of the dialog.
void CDlgAlarmDeal::SetAlarmTypeMaps(const std::map<int, int>* typeToBit, const std::map<int, int>* bitToType) {
  g_pDealTypeToBit = typeToBit;
  g_pDealBitToType = bitToType;
}

// Takes effect with the next confirmation; a running worker has its own copies.
void CDlgAlarmDeal::SetHttpTimeouts(int connectMs, int receiveMs) {
  m_nConnectTimeoutMs = connectMs;
  m_nReceiveTimeoutMs = receiveMs;
}

void CDlgAlarmDeal::DoDataExchange(CDataExchange* pDX) {
  CDlgPopupBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PREV, m_btnPrev);
  DDX_Control(pDX, IDC_NEXT, m_btnNext);
  DDX_Control(pDX, IDC_CONFIRM, m_btnConfirm);
  DDX_Control(pDX, IDC_SLOT4, m_btnSlot4);
  DDX_Control(pDX, IDC_SLOT5, m_btnSlot5);
  DDX_Text(pDX, IDC_DETAIL, m_strDetail);
  DDX_Text(pDX, IDC_POSITION, m_strPosition);
}

BOOL CDlgAlarmDeal::OnInitDialog() {
  CDlgPopupBase::OnInitDialog();
  for (CCxTextButton* button : {&m_btnPrev, &m_btnNext, &m_btnConfirm, &m_btnSlot4, &m_btnSlot5}) button->SetImages();
  LayOutButtons();
  InitTexts();
  UpdateButtons();
  // UpdateButtons has only filled m_strPosition; this brings it to the control.
  UpdateData(FALSE);
  return TRUE;
}

// The five buttons in one centred row; the two last stay hidden and the
// three visible ones move one slot to the right.
void CDlgAlarmDeal::LayOutButtons() {
  CenterCtrlsAtBottom(m_hWnd, {&m_btnPrev, &m_btnNext, &m_btnConfirm, &m_btnSlot4, &m_btnSlot5});
  m_btnSlot4.ShowWindow(SW_HIDE);
  m_btnSlot5.ShowWindow(SW_HIDE);
  CRect slots[3];
  CWnd* following[3] = {&m_btnNext, &m_btnConfirm, &m_btnSlot4};
  // Each visible button takes the place of its right neighbour, so of the five places they fill
  // the second to the fourth and remain centred. The places are read in screen coordinates, but
  // MoveWindow wants those of the dialog.
  for (int i = 0; i < 3; ++i) {
    following[i]->GetWindowRect(&slots[i]);
    ScreenToClient(&slots[i]);
  }
  m_btnPrev.MoveWindow(&slots[0]);
  m_btnNext.MoveWindow(&slots[1]);
  m_btnConfirm.MoveWindow(&slots[2]);
}

void CDlgAlarmDeal::InitTexts() {
  SetWindowText(LangText(84134));
  SetDlgItemText(IDC_FRAME, LangText(20042));
  m_btnPrev.SetWindowText(LangText(34007));
  m_btnNext.SetWindowText(LangText(34008));
  m_btnConfirm.SetWindowText(LangText(36003));
  m_btnSlot4.SetWindowText(LangText(84134));
  m_btnSlot5.SetWindowText(LangText(39722));
}

// Index 0 is the newest alarm. The row stays the queue's and is valid only until its entry is
// removed; an index out of range gives null.
const xVirtualAlarmData* CDlgAlarmDeal::GetEntry(int n) const {
  if (n < 0 || n >= GetCount()) return nullptr;
  auto entry = m_lstQueue.begin();
  std::advance(entry, n);
  return entry->row.get();
}

// An index out of range gives end(), and so does the -1 that m_nCurrent holds once
// ShowCurrentAlarm has found the queue empty.
CDlgAlarmDeal::Queue::iterator CDlgAlarmDeal::EntryAt(int index) {
  if (index < 0 || index >= GetCount()) return m_lstQueue.end();
  auto entry = m_lstQueue.begin();
  std::advance(entry, index);
  return entry;
}

// A serial still names the same alarm after others have come or gone, which an index does not, and
// looking it up shows whether the alarm is still there.
CDlgAlarmDeal::Queue::iterator CDlgAlarmDeal::FindBySerial(uint64_t serial) {
  for (auto entry = m_lstQueue.begin(); entry != m_lstQueue.end(); ++entry) {
    if (entry->serial == serial) return entry;
  }
  return m_lstQueue.end();
}

// The marker goes first because it is looked up by the alarm in the row, and erasing returns that
// row to the pool. Entries are removed through here so that no marker stays on the map without its
// alarm.
void CDlgAlarmDeal::RemoveEntry(Queue::iterator entry) {
  CAlarmMarkerManager::GetInstance()->DelAlarmMarker(&entry->row->Alarm);
  m_lstQueue.erase(entry);
}

// The alarm on screen stays on screen while others arrive: the index follows
// it, or follows its newer self when that replaces it.
void CDlgAlarmDeal::AddAlarm(const xVirtualAlarmData& row) {
  const auto shownEntry = EntryAt(m_nCurrent);
  // 0 stands for no alarm on screen; FollowShownEntry then selects the new one.
  const uint64_t shown = shownEntry != m_lstQueue.end() ? shownEntry->serial : 0;
  bool shownReplaced = false;
  for (auto entry = m_lstQueue.begin(); entry != m_lstQueue.end(); ++entry) {
    const _GPSVehicleAlarm& queued = entry->row->Alarm;
    // The queue holds at most one alarm per device and type, so the search can end at the first
    // match.
    if (queued.sAlarmType != row.Alarm.sAlarmType ||
        std::memcmp(queued.szDevIDNO, row.Alarm.szDevIDNO, sizeof(queued.szDevIDNO)) != 0) {
      continue;
    }
    // Only a result of 1 lets the arriving alarm replace the queued one; with any other the
    // arriving alarm is dropped and the queue stays as it is.
    if (ComparePackedTime(row.Alarm.AlarmTime, queued.AlarmTime) != 1) return;
    // Must be noted before the removal, after which the entry can no longer be read.
    shownReplaced = entry->serial == shown;
    RemoveEntry(entry);
    break;
  }
  // A maximum below 1 keeps one entry.
  const int maximum = std::max(1, CConfigSelvoINI::GetInstance()->GetAlarmDealMaxCount());
  // Room is made at the back, where the entry that has waited longest stands. As the maximum is at
  // least 1, a full queue is never empty and std::prev has an entry to step to.
  if (GetCount() >= maximum) RemoveEntry(std::prev(m_lstQueue.end()));
  xVirtualAlarmData* copy = xVirtualAlarmData::Pool().Get();
  if (copy == nullptr) return;
  *copy = row;
  m_lstQueue.push_front(Entry{m_nextSerial++, std::unique_ptr<xVirtualAlarmData, PoolReturn>(copy)});
  FollowShownEntry(shown, shownReplaced);
  ShowCurrentAlarm();
}

// An entry evicted from under the operator leaves the index where it was.
void CDlgAlarmDeal::FollowShownEntry(uint64_t shown, bool replaced) {
  // The new alarm stands at the front, so index 0 is right both for the first alarm and for the
  // newer self of the one shown.
  if (shown == 0 || replaced) {
    m_nCurrent = 0;
    return;
  }
  // An alarm shown at index 1 is found at index 2 once another was put in front. If it was
  // evicted, nothing matches: with C, B, A queued, A shown at index 2 and a maximum of 3, the
  // arrival of D leaves D, C, B, and index 2 now shows B.
  int index = 0;
  for (const Entry& entry : m_lstQueue) {
    if (entry.serial == shown) {
      m_nCurrent = index;
      return;
    }
    ++index;
  }
}

// AddAlarm may drop the row in favour of one already queued, so the entry to show is searched by
// device and type rather than taken from the front.
void CDlgAlarmDeal::ShowAlarm(const xVirtualAlarmData& row) {
  AddAlarm(row);
  int index = 0;
  for (const Entry& entry : m_lstQueue) {
    const _GPSVehicleAlarm& queued = entry.row->Alarm;
    if (queued.sAlarmType == row.Alarm.sAlarmType &&
        std::memcmp(queued.szDevIDNO, row.Alarm.szDevIDNO, sizeof(queued.szDevIDNO)) == 0) {
      SelectAlarm(index);
      return;
    }
    ++index;
  }
}

void CDlgAlarmDeal::ShowCurrentAlarm() {
  // Removals can leave the index behind the end. An empty queue gives -1, for which no entry is
  // found, and the detail text becomes eight blank lines.
  if (m_nCurrent >= GetCount()) m_nCurrent = GetCount() - 1;
  CString lines[8];
  if (auto entry = EntryAt(m_nCurrent); entry != m_lstQueue.end()) {
    xVirtualAlarmData* row = entry->row.get();
    row->BuildTexts();
    // Caption numbers with their texts, in the order of the lines. These fill the first seven; the
    // eighth is the handler, written below with or without an id.
    const std::pair<int, const CString*> parts[] = {
        {20006, &row->strVehicle}, {20002, &row->strAlarm},        {84000, &row->strTime},
        {84002, &row->strAddress}, {84004, &row->strVehicleStatus}, {36003, &row->strHandleState},
        {84009, &row->strHandleTime}};
    for (size_t i = 0; i < std::size(parts); ++i) {
      lines[i].Format(L"%s: %s", LangText(parts[i].first).GetString(), parts[i].second->GetString());
    }
    if (!row->strHandlerId.IsEmpty()) {
      lines[7].Format(L"%s: %s(%s)", LangText(84008).GetString(), row->strHandlerId.GetString(),
                      row->strHandlerName.GetString());
    } else {
      lines[7].Format(L"%s: %s", LangText(84008).GetString(), row->strHandlerName.GetString());
    }
  }
  m_strDetail.Empty();
  for (const CString& line : lines) m_strDetail += line + L"\r\n";
  UpdateButtons();
  // Alarms may arrive before the window exists. The texts then wait in the members until
  // OnInitDialog transfers them.
  if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
}

void CDlgAlarmDeal::UpdateButtons() {
  if (GetSafeHwnd() == nullptr) return;
  const int count = GetCount();
  m_btnPrev.EnableWindow(count > 0 && m_nCurrent > 0);
  m_btnNext.EnableWindow(count > 0 && m_nCurrent != count - 1);
  // Off unless an entry below turns it on, so an empty queue cannot be confirmed.
  m_btnConfirm.EnableWindow(FALSE);
  // A handled alarm is not confirmed twice.
  if (const xVirtualAlarmData* row = GetEntry(m_nCurrent)) {
    const bool handled = row->Alarm.ucHandleFlags != 0;
    m_btnConfirm.SetWindowText(LangText(handled ? 84138 : 36003));
    m_btnConfirm.EnableWindow(!handled && !IsConfirming());
  }
  m_strPosition.Empty();
  // Counted from 1 for the reader: index 0 of 3 entries ends in 1/3. Only the member is set, and
  // the caller transfers it with UpdateData.
  if (count > 0) m_strPosition.Format(L"%s:%d/%d", LangText(83041).GetString(), m_nCurrent + 1, count);
}

void CDlgAlarmDeal::EnableButtons(BOOL enable) {
  m_btnPrev.EnableWindow(enable);
  m_btnNext.EnableWindow(enable);
  m_btnConfirm.EnableWindow(enable);
}

// An index out of range is ignored and the shown alarm stays.
void CDlgAlarmDeal::SelectAlarm(int index) {
  if (index < 0 || index >= GetCount()) return;
  m_nCurrent = index;
  ShowCurrentAlarm();
}

void CDlgAlarmDeal::OnBtnPrev() {
  if (GetCount() > 0 && m_nCurrent > 0) SelectAlarm(m_nCurrent - 1);
}

void CDlgAlarmDeal::OnBtnNext() {
  if (GetCount() > 0 && m_nCurrent < GetCount() - 1) SelectAlarm(m_nCurrent + 1);
}

int CDlgAlarmDeal::ShowTip(const CString& text) { return ShowMsgTip(text, L"", 0); }

// False when the prompt is cancelled; the password is then left as it was.
bool CDlgAlarmDeal::AskPassword(CString& password) {
  CDlgInputPwd prompt(this);
  prompt.SetTitle(LangText(84134));
  prompt.SetHint(LangText(10027));
  if (prompt.DoModal() != IDOK) return false;
  password = prompt.GetPassword();
  return true;
}

// The login password is asked again until it is right or the prompt is
// cancelled; only its digest is kept, so the comparison goes through it.
bool CDlgAlarmDeal::CheckPassword() {
  // With the check switched off in the settings, no prompt appears.
  if (CConfigSelvoINI::GetInstance()->IsAlarmDealCheckPassword() == 0) return true;
  for (;;) {
    CString password;
    if (!AskPassword(password)) return false;
    const bool right = CLoginInfo::GetInstance()->IsLoginPassword(password);
    password.Empty();
    if (right) return true;
    ShowTip(LangText(10119));
  }
}

std::string CDlgAlarmDeal::PrimaryPath(const xVirtualAlarmData& row) const {
  char account[64] = {};
  // One byte less than the buffer is offered, so the last byte remains zero.
  WIROX_GetAccountName(account, sizeof(account) - 1);
  const CString typed = CVekClientApp::GetInstance() != nullptr ? CVekClientApp::GetInstance()->GetLoginUserName()
                                                                 : CString();
  std::string path = "/clients/alarmHandle.do?userid=" + UrlEncodeAnsi(account);
  path += "&username=" + UrlEncodeAnsi(CStringWToA(typed).GetString());
  path += "&guid=" + UrlEncodeAnsi(FieldText(row.Alarm.szGuid, sizeof(row.Alarm.szGuid)).c_str());
  path += "&idno=" + UrlEncodeAnsi(FieldText(row.Alarm.szDevIDNO, sizeof(row.Alarm.szDevIDNO)).c_str());
  // The primary request names the type by its bit number, or -1 when the map has none, while the
  // fallback request sends the alarm type itself.
  path += "&type=" + std::to_string(LookUpDealMap(g_pDealTypeToBit, row.Alarm.sAlarmType));
  path += "&armTime=" + FormatPacked(row.Alarm.AlarmTime);
  path += "&handleWay=1";
  return path;
}

std::string CDlgAlarmDeal::FallbackPath(const xVirtualAlarmData& row) const {
  char session[64] = {};
  WIROX_GetSession(session, sizeof(session));
  // The whole buffer was offered to the call, so the closing zero is set here.
  session[sizeof(session) - 1] = 0;
  std::string path = "FileUploadAction_updateAndGetAlarm.action?guid=" +
                     UrlEncodeAnsi(FieldText(row.Alarm.szGuid, sizeof(row.Alarm.szGuid)).c_str());
  path += "&idno=" + UrlEncodeAnsi(FieldText(row.Alarm.szDevIDNO, sizeof(row.Alarm.szDevIDNO)).c_str());
  path += "&type=" + std::to_string(row.Alarm.sAlarmType);
  path += "&userid=" + std::to_string(CLoginInfo::GetInstance()->GetUserId());
  path += "&session=" + std::string(session);
  path += "&&handleTime=" + FormatLocalNow();
  return path;
}

// Blocks until the reply is read or a time-out strikes, which is why it runs on the worker. A
// failed connection or request and a status outside 200 to 299 all give an empty text; a body that
// breaks off midway gives the part read so far.
std::string CDlgAlarmDeal::HttpGetText(const CString& address, int port, const std::string& path, int connectMs,
                                       int receiveMs) {
  std::string text;
  bool secure = false;
  const CString host = SplitWebScheme(address, secure);
  HINTERNET session = WinHttpOpen(L"User Agent", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return text;
  // The connect time also limits the name lookup, and the receive time also limits sending.
  WinHttpSetTimeouts(session, connectMs, connectMs, receiveMs, receiveMs);
  HINTERNET connect = WinHttpConnect(session, host, static_cast<INTERNET_PORT>(port), 0);
  HINTERNET request = nullptr;
  if (connect != nullptr) {
    const CString object = AnsiToCString(path.c_str());
    request = WinHttpOpenRequest(connect, L"GET", object, L"HTTP/1.1", WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
  }
  DWORD status = 0;
  DWORD statusSize = sizeof(status);
  if (request != nullptr &&
      WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
      WinHttpReceiveResponse(request, nullptr) &&
      WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                          &status, &statusSize, WINHTTP_NO_HEADER_INDEX) &&
      IsSuccessStatus(status)) {
    // Zero bytes available marks the end of the body.
    for (DWORD available = 0; WinHttpQueryDataAvailable(request, &available) && available > 0;) {
      std::string chunk(available + 1, '\0');
      DWORD read = 0;
      if (!WinHttpReadData(request, chunk.data(), available, &read) || read == 0) break;
      // Only the bytes really read are kept; the chunk is one byte longer than what was announced.
      text.append(chunk.data(), read);
    }
  }
  // The handles are closed from the innermost outwards, and either of the first two may be null
  // when its step failed.
  if (request != nullptr) WinHttpCloseHandle(request);
  if (connect != nullptr) WinHttpCloseHandle(connect);
  WinHttpCloseHandle(session);
  return text;
}

void CDlgAlarmDeal::OnBnClickedBtnConfirm() {
  auto entry = EntryAt(m_nCurrent);
  if (IsConfirming() || entry == m_lstQueue.end() || entry->row->Alarm.ucHandleFlags != 0) return;
  // The serial is remembered because the iterator may be invalid once the prompt has closed.
  const uint64_t shown = entry->serial;
  if (!CheckPassword()) return;
  // The prompt pumps messages: alarms may have arrived behind it.
  entry = FindBySerial(shown);
  if (entry == m_lstQueue.end()) return;
  // Confirm stays off while UpdateButtons finds IsConfirming true; ShowCurrentAlarm sets all three
  // again from the state of the queue.
  EnableButtons(FALSE);

  CLoginInfo* login = CLoginInfo::GetInstance();
  const _GPSAppInfo* app = login->GetAppInfo();
  const CString alarmHost = AnsiToCString(FieldText(app->szSecondHost, sizeof(app->szSecondHost)).c_str());
  const CString fallbackHost = login->GetAlarmWebHost();
  const int port = login->GetWebPort();
  // Both paths are built before the thread starts: they read the row, which may be replaced or
  // back in the pool while the requests run.
  const std::string primary = PrimaryPath(*entry->row);
  const std::string fallback = FallbackPath(*entry->row);
  // The fallback request is permitted only while this setting is 0.
  const bool fallbackAllowed = CConfigSelvoINI::GetInstance()->IsOpenDbMenu() == 0;
  CLogWriter::GetInstance()->Log(2, L"CDlgAlarmDeal::OnBnClickedBtnConfirm -------------- %s",
                                 AnsiToCString(primary.c_str()).GetString());

  auto outcome = std::make_unique<AlarmDealOutcome>();
  outcome->serial = entry->serial;
  const HWND window = m_hWnd;
  // The time-outs are copied so that the thread reads no members that the window's thread may
  // change.
  const int connectMs = m_nConnectTimeoutMs;
  const int receiveMs = m_nReceiveTimeoutMs;
  // The thread owns the outcome until it is posted; the lambda is mutable because release()
  // changes the captured pointer.
  m_worker = std::thread([=, outcome = std::move(outcome)]() mutable {
    outcome->primaryBody = HttpGetText(alarmHost, port, primary, connectMs, receiveMs);
    rapidjson::Document reply;
    const bool confirmed =
        ParseDealReply(outcome->primaryBody, reply) && HasPrimaryResult(reply) && reply["result"].GetInt() == 0;
    // A failed request, an unreadable reply and a refusal such as {"result":1} all lead to the
    // fallback.
    if (!confirmed && fallbackAllowed) {
      outcome->fallbackSent = true;
      outcome->fallbackBody = HttpGetText(fallbackHost, port, fallback, connectMs, receiveMs);
    }
    // Released before the post, because the window may already have freed the outcome when
    // PostMessageW returns. If the post fails, nobody else will take it and it is deleted here.
    AlarmDealOutcome* posted = outcome.release();
    if (!::PostMessageW(window, WM_ALARM_DEAL_CONFIRMED, reinterpret_cast<WPARAM>(posted), 0)) delete posted;
  });
}

// The primary reply: {"result":0} confirms; another integer refuses. A body
// that is no JSON object, or has no integer result, changes nothing.
bool CDlgAlarmDeal::ApplyPrimaryReply(xVirtualAlarmData& row, const std::string& body) {
  rapidjson::Document reply;
  if (!ParseDealReply(body, reply) || !HasPrimaryResult(reply)) return false;
  // The name is set for a refusal too, since the server did answer.
  row.strHandlerName = CVekClientApp::GetInstance() != nullptr ? CVekClientApp::GetInstance()->GetLoginUserName()
                                                                : CString();
  const bool confirmed = reply["result"].GetInt() == 0;
  // A refusal clears the flags, so the alarm can be confirmed again.
  row.SetHandled(confirmed ? FLAG_HANDLED : 0);
  return confirmed;
}

// The fallback reply: "handleWay" of "alarm" equal to "1" (text or number)
// confirms; anything else refuses.
bool CDlgAlarmDeal::ApplyFallbackReply(xVirtualAlarmData& row, const std::string& body) {
  rapidjson::Document reply;
  if (!ParseDealReply(body, reply)) return false;
  std::string handleWay;
  if (reply.HasMember("alarm") && reply["alarm"].IsObject() && reply["alarm"].HasMember("handleWay")) {
    const rapidjson::Value& way = reply["alarm"]["handleWay"];
    // Both forms are brought to text, so the number 1 and the string "1" pass the same comparison.
    // Without the member the text stays empty and counts as a refusal.
    if (way.IsString()) handleWay.assign(way.GetString(), way.GetStringLength());
    if (way.IsInt64()) handleWay = std::to_string(way.GetInt64());
  }
  row.strHandlerName = CLoginInfo::GetInstance()->GetUserName();
  const bool confirmed = handleWay == "1";
  row.SetHandled(confirmed ? FLAG_HANDLED : 0);
  // Of the two replies only this one raises the handled alarm; for a pushed confirmation
  // OnAlarmConfirmNotify does it.
  if (confirmed) RaiseHandledAlarm(row);
  return confirmed;
}

LRESULT CDlgAlarmDeal::OnConfirmed(WPARAM wParam, LPARAM) {
  // Takes over the block that the worker released, so it is freed on each way out.
  std::unique_ptr<AlarmDealOutcome> outcome(reinterpret_cast<AlarmDealOutcome*>(wParam));
  // Posting was the worker's last step, so this hardly waits. It has to happen before the next
  // confirmation, because assigning to a joinable std::thread ends the process.
  JoinWorker();
  if (outcome == nullptr) return 0;
  bool success = false;
  // The entry may have left the queue while the requests ran.
  auto entry = FindBySerial(outcome->serial);
  if (entry != m_lstQueue.end()) {
    xVirtualAlarmData& row = *entry->row;
    // The server may push its confirmation before it answers the request:
    // what the push said stands.
    const bool pushed = (row.Alarm.ucHandleFlags & FLAG_CONFIRMED_BY_PUSH) != 0;
    // Saved because both replies below overwrite the handler's name.
    const CString pushedName = row.strHandlerName;
    success = ApplyPrimaryReply(row, outcome->primaryBody);
    // When the fallback was sent, its verdict replaces that of the primary reply.
    if (outcome->fallbackSent) success = ApplyFallbackReply(row, outcome->fallbackBody);
    // A push has already brought the server's handling time, which the local clock must not
    // overwrite.
    if (success && !pushed) row.strHandleTime = AnsiToCString(FormatLocalNow().c_str());
    if (pushed) {
      row.strHandlerName = pushedName;
      // A refused reply has set the flags to 0 and a confirmed one has dropped the push flag, so
      // both flags are set again.
      row.SetHandled(FLAG_HANDLED | FLAG_CONFIRMED_BY_PUSH);
    }
    if (success || pushed) MarkListedAlarm(row.Alarm);
  }
  // Needed even when the entry has gone, as the buttons were switched off for the request.
  ShowCurrentAlarm();
  CString text;
  text.Format(L"%s %s", LangText(36003).GetString(), LangText(success ? 82509 : 82510).GetString());
  ShowTip(text);
  return 0;
}

void CDlgAlarmDeal::MarkListedAlarm(const _GPSVehicleAlarm& alarm) {
  if (CDlgPaneEvent* events = CDlgPaneEvent::GetInstance()) events->MarkAlarmHandled(alarm);
}

void CDlgAlarmDeal::RaiseHandledAlarm(const xVirtualAlarmData& row) {
  CTrakonDlg* main = CTrakonDlg::GetMainDlg();
  if (main == nullptr) return;
  // Works on a copy, so the queued row keeps its own type and time. The raised alarm has the
  // device and guid of the original, but type 52 and the present time.
  _GPSVehicleAlarm handled;
  std::memcpy(&handled, &row.Alarm, sizeof(handled));
  handled.sAlarmType = 52;
  handled.ucHandleFlags = FLAG_HANDLED;
  SYSTEMTIME now;
  GetLocalTime(&now);
  SystemTimeToPacked(now, handled.AlarmTime);
  main->AddAlarm(&handled);
  // Playing nothing stops the sound that plays.
  main->PlayAlarmSound(CString(), 0);
}

// Finds an alarm without its guid: the type must be equal, the device id may differ in case, and
// the times are compared as text, thus to the second.
CDlgAlarmDeal::Queue::iterator CDlgAlarmDeal::FindAlarmByTypeIdnoTime(int type, const char* idno,
                                                                    const char* alarmTime) {
  for (auto entry = m_lstQueue.begin(); entry != m_lstQueue.end(); ++entry) {
    const _GPSVehicleAlarm& alarm = entry->row->Alarm;
    if (alarm.sAlarmType == type && _stricmp(FieldText(alarm.szDevIDNO, sizeof(alarm.szDevIDNO)).c_str(), idno) == 0 &&
        FormatPacked(alarm.AlarmTime) == alarmTime) {
      return entry;
    }
  }
  return m_lstQueue.end();
}

LRESULT CDlgAlarmDeal::OnAlarmConfirmNotify(WPARAM wParam, LPARAM) {
  // The notice is a heap block that this handler owns and frees.
  std::unique_ptr<AlarmConfirmInfo> notice(reinterpret_cast<AlarmConfirmInfo*>(wParam));
  if (notice == nullptr) return 0;
  const std::string guid = FieldText(notice->szGuid, sizeof(notice->szGuid));
  auto entry = m_lstQueue.end();
  for (auto at = m_lstQueue.begin(); at != m_lstQueue.end(); ++at) {
    const std::string queued = FieldText(at->row->Alarm.szGuid, sizeof(at->row->Alarm.szGuid));
    if (_stricmp(queued.c_str(), guid.c_str()) == 0) {
      entry = at;
      break;
    }
  }
  // Without a match by guid, device, type and time are tried. The notice gives the type as a bit
  // number, so it is mapped back to the alarm type that the queue holds.
  if (entry == m_lstQueue.end()) {
    entry = FindAlarmByTypeIdnoTime(LookUpDealMap(g_pDealBitToType, notice->nType),
                                    FieldText(notice->szDevIDNO, sizeof(notice->szDevIDNO)).c_str(),
                                    FieldText(notice->szArmTime, sizeof(notice->szArmTime)).c_str());
  }
  if (entry == m_lstQueue.end()) {
    // Not waiting here, but maybe listed.
    _GPSVehicleAlarm listed{};
    // The rest of the record is zero, so the event pane has only the guid to find the alarm by.
    // The smaller size bounds the copy on both sides.
    std::memcpy(listed.szGuid, notice->szGuid, std::min(sizeof(listed.szGuid), sizeof(notice->szGuid)));
    listed.ucHandleFlags = FLAG_HANDLED | FLAG_CONFIRMED_BY_PUSH;
    MarkListedAlarm(listed);
    return 0;
  }
  xVirtualAlarmData& row = *entry->row;
  // Only the escapes are undone here; the bytes are passed on as they are because SetHandledBy
  // itself tells UTF-8 from ANSI.
  row.SetHandledBy(UrlDecodeAnsi(FieldText(notice->szUserId, sizeof(notice->szUserId)).c_str()).c_str());
  row.strHandlerName = AnsiDecoded(notice->szUserName, sizeof(notice->szUserName));
  row.strHandleTime = AnsiDecoded(notice->szHandleTime, sizeof(notice->szHandleTime));
  // The push flag tells OnConfirmed, if a request for this alarm is still running, to keep what is
  // written here.
  row.SetHandled(row.Alarm.ucHandleFlags | FLAG_HANDLED | FLAG_CONFIRMED_BY_PUSH);
  MarkListedAlarm(row.Alarm);
  ShowCurrentAlarm();
  RaiseHandledAlarm(row);
  return 0;
}

// Closing clears out the handled alarms only; the others stay queued for the next time the window
// is shown.
void CDlgAlarmDeal::OnClose() {
  CDlgPopupBase::OnClose();
  for (auto entry = m_lstQueue.begin(); entry != m_lstQueue.end();) {
    // Fetched first, because removing the entry invalidates its iterator.
    auto next = std::next(entry);
    if (entry->row->Alarm.ucHandleFlags != 0) RemoveEntry(entry);
    entry = next;
  }
}

void CDlgAlarmDeal::OnDestroy() {
  CDlgPopupBase::OnDestroy();
  // Waits for requests still running, at worst until their time-outs, so that the worker does not
  // outlast the window it posts to.
  JoinWorker();
  while (!m_lstQueue.empty()) RemoveEntry(m_lstQueue.begin());
}

// Does nothing when no worker was started or it was already joined.
void CDlgAlarmDeal::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
}
