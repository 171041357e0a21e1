// CHttpConnection: a server of a session, opening requests on it.
#pragma once

#include "HttpFile.h"
#include "Object.h"
#include "StringT.h"

#define HTTP_VERB_POST 0
#define HTTP_VERB_GET 1
#define HTTP_VERB_HEAD 2
#define HTTP_VERB_PUT 3
#define HTTP_VERB_DELETE 6

typedef WORD INTERNET_PORT;
class CInternetSession;

class CHttpConnection : public CObject {
 public:
  CHttpConnection(CInternetSession* session, LPCTSTR server, INTERNET_PORT port, bool secure);

  CHttpFile* OpenRequest(LPCTSTR verb, LPCTSTR objectName, LPCTSTR referer = nullptr, DWORD_PTR context = 1,
                         LPCTSTR* acceptTypes = nullptr, LPCTSTR version = nullptr, DWORD flags = 0);
  CHttpFile* OpenRequest(int verb, LPCTSTR objectName, LPCTSTR referer = nullptr, DWORD_PTR context = 1,
                         LPCTSTR* acceptTypes = nullptr, LPCTSTR version = nullptr, DWORD flags = 0);
  void Close() {}
  CString GetServerName() const { return m_strServerName; }
  CInternetSession* GetSession() const { return m_pSession; }

 private:
  CInternetSession* m_pSession;
  CString m_strServerName;
  INTERNET_PORT m_nPort;
  bool m_bSecure;
};
