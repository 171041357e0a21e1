#include "InternetSession.h"

#include "HttpTransfer.h"
#include "atlconv.h"

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD, LPCTSTR, LPCTSTR, DWORD)
    : m_strAgent(agent), m_dwContext(context) {}

BOOL CInternetSession::SetOption(DWORD option, DWORD value, DWORD) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: m_connectTimeout = value; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: m_receiveTimeout = value; return TRUE;
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: m_sendTimeout = value; return TRUE;
    case INTERNET_OPTION_CONNECT_RETRIES: m_connectRetries = value; return TRUE;
    case INTERNET_OPTION_CONNECT_BACKOFF: m_connectBackoff = value; return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

BOOL CInternetSession::QueryOption(DWORD option, DWORD& value) const {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: value = m_connectTimeout; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: value = m_receiveTimeout; return TRUE;
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: value = m_sendTimeout; return TRUE;
    case INTERNET_OPTION_CONNECT_RETRIES: value = m_connectRetries; return TRUE;
    case INTERNET_OPTION_CONNECT_BACKOFF: value = m_connectBackoff; return TRUE;
    default: return FALSE;
  }
}

qm::HttpRequest CInternetSession::NewRequest(const CString& url, DWORD flags) const {
  qm::HttpRequest request;
  request.url = static_cast<LPSTR>(CW2A(url, CP_UTF8));
  request.connectTimeoutMs = m_connectTimeout;
  request.receiveTimeoutMs = m_receiveTimeout;
  request.followRedirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  if (!m_strAgent.IsEmpty()) request.headers.push_back("User-Agent: " + std::string(static_cast<LPSTR>(CW2A(m_strAgent, CP_UTF8))));
  if (flags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE)) request.headers.push_back("Cache-Control: no-cache");
  return request;
}

CStdioFile* CInternetSession::OpenURL(LPCTSTR url, DWORD_PTR context, DWORD flags, LPCTSTR headers,
                                      DWORD headersLength) {
  CString address(url);
  CString scheme = address.Left(address.Find(L"://")).MakeLower();
  if (scheme != L"http" && scheme != L"https") throw new CInternetException(ERROR_INTERNET_UNRECOGNIZED_SCHEME, context);
  qm::HttpRequest request = NewRequest(address, flags);
  CHttpFile* file = new CHttpFile(request, address, context);
  try {
    file->SendRequest(headers, headersLength);
  } catch (...) {
    delete file;
    throw;
  }
  return file;
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, INTERNET_PORT port, LPCTSTR, LPCTSTR) {
  return new CHttpConnection(this, server, port, false);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR server, DWORD flags, INTERNET_PORT port, LPCTSTR,
                                                     LPCTSTR) {
  return new CHttpConnection(this, server, port, (flags & INTERNET_FLAG_SECURE) != 0);
}
