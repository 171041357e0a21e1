#include "SvrQuery.h"

#include <cstring>

#include "AutoLock.h"
#include "StringHelpers.h"
#include "wirox.h"
#include "xFileLog.h"
#include "xUtilWindow.h"
#include "xUtility.h"
#include "xtTable.h"

namespace {

enum { REPORT_PART = 1, REPORT_FAILED = 2, REPORT_DONE = 3 };

// Notifier windows and their channels.
CMutexLock& RegistryLock() {
  static CMutexLock lock;
  return lock;
}

std::map<HWND, CSvrQuery*>& Registry() {
  static std::map<HWND, CSvrQuery*> registry;
  return registry;
}

CSvrQuery* FindChannel(HWND wnd) {
  CAutoLock guard(&RegistryLock());
  auto found = Registry().find(wnd);
  return found == Registry().end() ? nullptr : found->second;
}

bool IsTableAction(const std::wstring& action) {
  static const wchar_t* const kActions[] = {L"XGET",          L"XSTATION_RESUME", L"XSTATION_DETAIL",
                                            L"XSTATION_STOP_DETAIL", L"XOBD_SUMMARY", L"XREADSSDOWN",
                                            L"XREADDOWNSERVER"};
  for (const wchar_t* known : kActions) {
    if (action == known) return true;
  }
  return false;
}

}  // namespace

// ---- transport -----------------------------------------------------------

CUserTransChannel::CUserTransChannel(DataCB callback, void* owner)
    : m_pCallback(callback), m_pOwner(owner), m_SendBuffer(kSendBufferSize) {}

CUserTransChannel::~CUserTransChannel() { Close(); }

std::function<void(DWORD)>& CUserTransChannel::RetryWait() {
  static std::function<void(DWORD)> wait = [](DWORD ms) { Sleep(ms); };
  return wait;
}

void CUserTransChannel::Close() {
  if (m_hTrans == nullptr) return;
  WIROX_StopUserTransparent(m_hTrans);
  WIROX_CloseUserTransparent(m_hTrans);
  m_hTrans = nullptr;
}

bool CUserTransChannel::Send(const std::wstring& text) {
  const std::string utf8 = xWStringToUtf8(text);
  if (utf8.size() + 1 > m_SendBuffer.size()) return false;
  memcpy(m_SendBuffer.data(), utf8.data(), utf8.size());
  m_SendBuffer[utf8.size()] = '\0';
  return SendRaw(m_SendBuffer.data(), static_cast<int>(utf8.size() + 1));
}

bool CUserTransChannel::SendRaw(const char* data, int length) {
  Close();
  WIROX_OpenUserTransparent(&m_hTrans);
  if (m_hTrans == nullptr) return false;
  WIROX_RegUserTransparentCB(m_hTrans, this, OnData);
  WIROX_SetUserTransData(m_hTrans, data, length);
  for (int attempt = 0; attempt < kStartTries; ++attempt) {
    if (WIROX_StartUserTransparent(m_hTrans) == 0) return true;
    RetryWait()(kRetryWaitMs);
  }
  return false;
}

void CALLBACK CUserTransChannel::OnData(int type, const char* data, int length, void* user) {
  auto* channel = static_cast<CUserTransChannel*>(user);
  if (channel != nullptr && channel->m_pCallback != nullptr) channel->m_pCallback(type, data, length, channel->m_pOwner);
}

// ---- channel -------------------------------------------------------------

struct CSvrQuery::Report {
  int type;
  std::string data;
  bool tooLarge;
};

CSvrQuery::CSvrQuery() {
  m_hNotifyWnd = xCreateUtilWindow(GetModuleHandleW(nullptr), NotifyWndProc);
  CAutoLock guard(&RegistryLock());
  Registry()[m_hNotifyWnd] = this;
}

CSvrQuery::~CSvrQuery() {
  // The transport goes first, so no report of the library can arrive while
  // the window and the registry entry go.
  m_pTransport.reset();
  {
    CAutoLock guard(&RegistryLock());
    Registry().erase(m_hNotifyWnd);
  }
  // Reports still queued for the window are freed, not lost with it.
  MSG pending;
  while (PeekMessageW(&pending, m_hNotifyWnd, WM_SVRQUERY_RESULT, WM_SVRQUERY_RESULT, PM_REMOVE)) {
    delete reinterpret_cast<Report*>(pending.lParam);
  }
  xDestroyUtilWindow(m_hNotifyWnd);
  DeleteTables();
}

void CSvrQuery::DeleteTables() {
  for (xtTable* table : m_vecTables) delete table;
  m_vecTables.clear();
}

void CSvrQuery::ResetRequest() { DeleteTables(); }

void CSvrQuery::SetCallbacks(SvrQuerySuccessCB success, void* successUser, SvrQueryFailureCB failure,
                             void* failureUser) {
  m_pSuccess = success;
  m_pSuccessUser = successUser;
  m_pFailure = failure;
  m_pFailureUser = failureUser;
}

void CSvrQuery::SetParam(const std::wstring& key, const std::wstring& value) { m_mapParams[key] = value; }

xtTable* CSvrQuery::GetFirstTable() const { return m_vecTables.empty() ? nullptr : m_vecTables.front(); }

bool CSvrQuery::SendRequest(const std::wstring& action) {
  if (!m_pTransport) m_pTransport = std::make_unique<CUserTransChannel>(UserTransCB, this);
  m_strLastRequest = CXmlRequest(m_mapParams, action).Build();
  return m_pTransport->Send(m_strLastRequest);
}

void CSvrQuery::UserTransCB(int type, const char* data, int length, void* owner) {
  static_cast<CSvrQuery*>(owner)->OnUserTransData(type, data, length);
}

void CSvrQuery::OnUserTransData(int type, const char* data, int length) {
  if (type != REPORT_PART && type != REPORT_FAILED && type != REPORT_DONE) return;
  auto* report = new Report{type, std::string(), length > kMaxReplyBytes};
  if (data != nullptr && length > 0 && !report->tooLarge) report->data.assign(data, static_cast<size_t>(length));
  if (!PostMessageW(m_hNotifyWnd, WM_SVRQUERY_RESULT, 0, reinterpret_cast<LPARAM>(report))) delete report;
}

LRESULT CALLBACK CSvrQuery::NotifyWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SVRQUERY_RESULT) return DefWindowProcW(wnd, message, wParam, lParam);
  std::unique_ptr<Report> report(reinterpret_cast<Report*>(lParam));
  CSvrQuery* channel = FindChannel(wnd);
  if (channel == nullptr || !report) return 0;
  channel->OnReport(*report);
  return 1;
}

void CSvrQuery::OnReport(const Report& report) {
  const int length = static_cast<int>(report.data.size());
  if (report.type == REPORT_PART) {
    if (!report.tooLarge) ParseReply(report.data.data(), length);
    return;
  }
  bool ok = false;
  if (report.type == REPORT_FAILED) {
    m_strFailure = L"Failed to get data.";
  } else if (report.tooLarge) {
    m_strFailure = L"Invalid data reponse.";
    xFileLog::GetInstance().Write(L"begin -- %s (reply over %d bytes)", m_strFailure.c_str(), kMaxReplyBytes);
  } else {
    ok = ParseReply(report.data.data(), length);
    if (!ok && length > 0) xFileLog::GetInstance().WriteRaw(report.data.data(), report.data.size());
  }
  if (ok) {
    if (m_pSuccess != nullptr) m_pSuccess(this, m_pSuccessUser);
  } else if (m_pFailure != nullptr) {
    m_pFailure(this, m_strFailure, m_pFailureUser);
  }
}

void CSvrQuery::WriteFailureTrace(const char* data, int length) {
  xFileLog& log = xFileLog::GetInstance();
  log.Write(L"begin -- %s", m_strFailure.c_str());
  log.Write(L"len=%d", length);
  if (length > 0) log.WriteA("pData[0]=%c", data[0]);
  log.Write(L"Sent : %s", m_strLastRequest.c_str());
  log.Write(L"=======================");
  const std::string reply = length > 0 ? std::string(data, strnlen(data, static_cast<size_t>(length))) : std::string();
  log.WriteA("%s", reply.c_str());
  log.Write(L"end -- %s", m_strFailure.c_str());
}

bool CSvrQuery::ParseReply(const char* data, int length) {
  if (data == nullptr || length <= 0 || data[0] != '<') {
    m_strFailure = L"Invalid data reponse.";
    WriteFailureTrace(data, data != nullptr ? length : 0);
    return false;
  }
  m_pReply = std::make_unique<CXmlReply>();
  if (!m_pReply->Load(std::string(data, static_cast<size_t>(length)), length)) {
    m_strFailure = L"Failed to decode returned data.";
    WriteFailureTrace(data, length);
    return false;
  }
  const std::wstring action = m_pReply->GetText(L"Action", L"");
  const std::wstring status = m_pReply->GetText(L"StatusCode", L"400");
  const int count = m_pReply->GetInt(L"RecordsetCount", 0);
  if (status != L"200") {
    if (status == L"404") {
      m_strFailure = L"No command handler found.";
    } else if (xWStrToInt64(m_pReply->GetText(L"Detail", L"0"), 0) == 603) {
      m_nUniqueIndexPos = m_pReply->GetInt(L"ErrorUniqueSQLIndex", -1);
    }
    xFileLog::GetInstance().Write(L"%s", m_pReply->GetText(L"ErrorMsg", L"").c_str());
    return false;
  }
  if (action == L"XPOST") {
    m_nReplyId = m_pReply->GetInt(L"ID", 0);
  } else if (action == L"XIMPORT") {
    // accepted, nothing to keep
  } else if (count > 0 || IsTableAction(action)) {
    DeleteTables();
    m_vecTables = m_pReply->GetTables(L"RS", count);
  }
  return true;
}
