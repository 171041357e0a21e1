// Downloads one file over HTTP on a thread of its own, reporting start,
// progress and end through a callback.
#pragma once

#include <afx.h>
#include <afxinet.h>

#include "ThreadBase.h"

class CHttpDown : public CThreadBase {
 public:
  // Events: 2 started (value: length), 0 progress (bytes so far),
  // 1 finished (value 2: written and closed; 0: failed).
  typedef void (*StatusCallback)(int event, int value, void* user);

  CHttpDown();
  ~CHttpDown() override;

  void SetCallback(StatusCallback callback, void* user);
  int StartDown(LPCTSTR url, LPCTSTR savePath);
  int StopDown();
  unsigned Run() override;

 private:
  void NotifyStatus(int event, int value);
  bool Transfer(CInternetSession& session);
  bool CopyBody();
  bool StopRequested() const;
  void CloseHttpFile();
  CString PartPath() const;

  StatusCallback m_pfnCallback = nullptr;
  void* m_pUser = nullptr;
  CString m_strUrl;
  CString m_strSavePath;
  CHttpFile* m_pHttpFile = nullptr;
  CFile m_saveFile;
  int m_nFileLen = 0;
};
