/*
 * Turns a server, port and object name into a CHttpFile that holds a prepared request. Nothing is
 * sent here: the transfer starts with the file's SendRequest, and the returned object belongs to
 * the caller.
 */
#include "HttpConnection.h"

#include "HttpTransfer.h"
#include "atlconv.h"
#include "InternetSession.h"

CHttpConnection::CHttpConnection(CInternetSession* session, LPCTSTR server, INTERNET_PORT port, bool secure)
    : m_pSession(session), m_strServerName(server), m_nPort(port), m_bSecure(secure) {}

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR referer, DWORD_PTR context,
                                        LPCTSTR*, LPCTSTR, DWORD flags) {
  bool secure = m_bSecure || (flags & INTERNET_FLAG_SECURE);
  INTERNET_PORT port = m_nPort != 0 ? m_nPort : secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  CString url;
  CString object = objectName ? objectName : L"/";
  if (object.IsEmpty() || object[0] != L'/') object.Insert(0, L'/');
  url.Format(L"%s://%s:%u%s", secure ? L"https" : L"http", m_strServerName.GetString(), port, object.GetString());
  qm::HttpRequest request = m_pSession->NewRequest(url, flags);
  request.verb = static_cast<LPSTR>(CW2A(verb ? verb : L"GET", CP_UTF8));
  if (referer) request.headers.push_back(std::string("Referer: ") + static_cast<LPCSTR>(CW2A(referer, CP_UTF8)));
  return new CHttpFile(request, url, context);
}

CHttpFile* CHttpConnection::OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer, DWORD_PTR context,
                                        LPCTSTR* acceptTypes, LPCTSTR version, DWORD flags) {
  // The verb number is the index into this table, so the order must match the HTTP_VERB_
  // constants. A number outside it falls back to GET.
  static const wchar_t* const kVerbs[] = {L"POST", L"GET", L"HEAD", L"PUT", L"LINK", L"DELETE", L"UNLINK"};
  LPCTSTR name = (verb >= 0 && verb < static_cast<int>(_countof(kVerbs))) ? kVerbs[verb] : L"GET";
  if (verb == HTTP_VERB_DELETE) name = L"DELETE";
  return OpenRequest(name, objectName, referer, context, acceptTypes, version, flags);
}
