/*
 * Uploads one file to the server and keeps the id the server gives it. Start opens, describes and
 * starts the upload; the library then reports from its own thread through PostTaskMsg, and
 * OnNotify turns the posted codes into progress, done or failure callbacks. Start and Fail both go
 * through Close, so at most one upload handle is held.
 */
#include "xOffLineFileUploader.h"

#include "CodeText.h"
#include "Language.h"
#include "OflFileRecords.h"
#include "TimeHelpers.h"
#include "wirox.h"

xOffLineFileUploader::~xOffLineFileUploader() { Close(); }

// On a thread of the library.
void xOffLineFileUploader::PostTaskMsg(int code, int parameter, void* user) {
  static_cast<xOffLineFileUploader*>(user)->PostNotify(static_cast<WPARAM>(code), static_cast<LPARAM>(parameter));
}

bool xOffLineFileUploader::Start(const CStringW& path, const OflFileInfo* info) {
  Close();
  CStringW libraryPath = path;
  libraryPath.Replace(L'\\', L'/');
  m_strText.Empty();
  m_nDestFileId = 0;
  m_dwLastProgress = GetTickCount();
  int result = WIROX_ULOpenFile2SvrMD5Ex(&m_hUpload);
  // Success without a handle counts as an error, since the next steps need the handle. Each later
  // step runs only while the result is still WIROX_OK, so the first error is the one reported.
  if (result == WIROX_OK && m_hUpload == nullptr) result = WIROX_ERR_ARGUMENT;
  if (result == WIROX_OK) result = WIROX_ULSetFileInfoMD5ExW(m_hUpload, libraryPath, info);
  if (result == WIROX_OK) result = WIROX_ULSetUploadMsgCB(m_hUpload, this, &xOffLineFileUploader::PostTaskMsg);
  if (result == WIROX_OK) result = WIROX_ULStartUpload(m_hUpload);
  if (result == WIROX_OK) return true;
  // Releases an upload that was opened before a later step failed; with no handle it does nothing.
  Close();
  m_strText = LangText(40103) + GetErrorCodeText(result);
  return false;
}

void xOffLineFileUploader::Close() {
  if (m_hUpload == nullptr) return;
  WIROX_ULCloseUpload(m_hUpload);
  m_hUpload = nullptr;
  DropQueuedNotifications();
}

void xOffLineFileUploader::Fail(int code) {
  // Closed before m_onFailure runs, so the handler finds no open upload and may call Start again.
  Close();
  m_nDestFileId = 0;
  m_strText = LangText(40103) + GetErrorCodeText(code);
  if (m_onFailure) m_onFailure(this, m_strText);
}

void xOffLineFileUploader::OnNotify(WPARAM code, LPARAM parameter) {
  if (m_hUpload == nullptr) return;
  switch (code) {
    case kUploadFailed:
      Fail(static_cast<int>(parameter));
      break;
    case kUploadFinished: {
      // Without the server's id the file cannot be given to any device.
      const int result = WIROX_ULGetDestFileID(m_hUpload, &m_nDestFileId);
      if (result != WIROX_OK) {
        Fail(result);
        break;
      }
      m_strText = LangText(40102);
      // Sent without the gap check, so the final 100 is not swallowed when a progress report has
      // just gone out.
      if (m_onProgress) m_onProgress(this, 100);
      if (m_onDone) m_onDone(this);
      break;
    }
    case kUploadProgress:
      // Limits how often progress is passed on. Start sets the tick, so reports in the first gap
      // are dropped too.
      if (!IsTickElapsed(&m_dwLastProgress, kProgressGapMs)) break;
      m_dwLastProgress = GetTickCount();
      if (m_onProgress) m_onProgress(this, static_cast<int>(parameter));
      break;
    default:
      break;
  }
}
