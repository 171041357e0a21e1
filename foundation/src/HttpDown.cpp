#include "HttpDown.h"

#include "LogWriter.h"

namespace {

constexpr UINT kBlockBytes = 8192;
constexpr DWORD kConnectTimeoutMs = 30000;
constexpr DWORD kConnectBackoffMs = 1000;

}  // namespace

CHttpDown::CHttpDown() = default;

CHttpDown::~CHttpDown() {
  StopThread(INFINITE);
  if (m_saveFile.m_hFile != CFile::hFileNull) m_saveFile.Close();
}

void CHttpDown::SetCallback(StatusCallback callback, void* user) {
  m_pfnCallback = callback;
  m_pUser = user;
}

int CHttpDown::StartDown(LPCTSTR url, LPCTSTR savePath) {
  if (IsRunning()) return 0;
  m_strUrl = url;
  m_strSavePath = savePath;
  return StartThread(nullptr, nullptr);
}

int CHttpDown::StopDown() {
  StopThread(INFINITE);
  return 1;
}

void CHttpDown::NotifyStatus(int event, int value) {
  if (m_pfnCallback) m_pfnCallback(event, value, m_pUser);
}

// The body goes into a file beside the target, which replaces the target only
// once it is complete: a failed download leaves the old file as it was.
CString CHttpDown::PartPath() const { return m_strSavePath + L".part"; }

unsigned CHttpDown::Run() {
  CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0);
  const CString partPath = PartPath();
  if (!m_saveFile.Open(partPath, CFile::modeCreate | CFile::modeWrite)) {
    CLogWriter::GetInstance()->Log(2, L"[logo]%s", L"open savefile fail");
    NotifyStatus(1, 0);
    return 0;
  }
  bool complete = false;
  try {
    complete = Transfer(session);
  } catch (CException* error) {
    error->Delete();
  }
  CloseHttpFile();
  session.Close();
  m_saveFile.Close();
  if (complete && MoveFileExW(partPath, m_strSavePath, MOVEFILE_REPLACE_EXISTING)) {
    NotifyStatus(1, 2);
  } else {
    DeleteFileW(partPath);
    NotifyStatus(1, 0);
  }
  return 0;
}

bool CHttpDown::Transfer(CInternetSession& session) {
  session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
  session.SetOption(INTERNET_OPTION_CONNECT_BACKOFF, kConnectBackoffMs);
  m_pHttpFile = static_cast<CHttpFile*>(session.OpenURL(
      m_strUrl, 1, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | FTP_TRANSFER_TYPE_BINARY));
  if (!m_pHttpFile) {
    CLogWriter::GetInstance()->Log(2, L"[logo]%s", L"pStdioFile fail");
    return false;
  }
  CString status;
  m_pHttpFile->QueryInfo(HTTP_QUERY_STATUS_CODE, status);
  if (status != L"200") {
    CLogWriter::GetInstance()->Log(1, L"[logo] Status-Code(%s) error ", status.GetString());
    return false;
  }
  CString length;
  m_pHttpFile->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length);
  m_nFileLen = _wtoi(length);
  if (m_nFileLen < 1) {
    CLogWriter::GetInstance()->Log(2, L"[logo]%s", L"m_nFileLen =< 0");
    return false;
  }
  NotifyStatus(2, m_nFileLen);
  return CopyBody();
}

bool CHttpDown::CopyBody() {
  char buffer[kBlockBytes];
  int written = 0;
  while (written < m_nFileLen) {
    if (StopRequested()) break;
    const UINT wanted = std::min<UINT>(kBlockBytes, static_cast<UINT>(m_nFileLen - written));
    const UINT read = m_pHttpFile->Read(buffer, wanted);
    if (read == 0) break;
    m_saveFile.Write(buffer, read);
    written += static_cast<int>(read);
    NotifyStatus(0, written);
  }
  return written >= m_nFileLen;
}

bool CHttpDown::StopRequested() const { return WaitForSingleObject(GetStopEvent(), 0) == WAIT_OBJECT_0; }

void CHttpDown::CloseHttpFile() {
  if (!m_pHttpFile) return;
  m_pHttpFile->Close();
  delete m_pHttpFile;
  m_pHttpFile = nullptr;
}
