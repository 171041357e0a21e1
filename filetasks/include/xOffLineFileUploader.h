// Uploads one local file with its offline-file description to the platform
// server and reports progress, success with the server's id of the file, or
// failure, on the thread that made it.
#pragma once

#include "xCallBackNotifierBase.h"

struct OflFileInfo;

class xOffLineFileUploader : public xCallBackNotifierBase {
 public:
  enum { kUploadFailed = 1, kUploadFinished = 2, kUploadProgress = 3 };
  enum { kProgressGapMs = 3000 };

  xOffLineFileUploader() = default;
  ~xOffLineFileUploader();

  // False, with the failure in GetResult, when the upload could not start.
  bool Start(const CStringW& path, const OflFileInfo* info);
  void Close();
  void OnNotify(WPARAM code, LPARAM parameter) override;
  void ReleaseRequest() override { Close(); }

  bool IsOpen() const { return m_hUpload != nullptr; }
  const CString& GetResult() const { return m_strText; }

  int m_nDestFileId = 0;

 private:
  static void PostTaskMsg(int code, int parameter, void* user);
  // Closes the upload and tells the owner, with the text of `code`.
  void Fail(int code);

  void* m_hUpload = nullptr;
  DWORD m_dwLastProgress = 0;
};
