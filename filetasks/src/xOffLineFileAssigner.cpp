/*
 * Asks the library to assign an uploaded file to several devices and reports the outcome through
 * callbacks. The library calls PostTaskMsg on its own thread, which only posts; OnNotify then does
 * the work. One request is held at a time, and Start closes the former one.
 */
#include "xOffLineFileAssigner.h"

#include "CodeText.h"
#include "Language.h"
#include "wirox.h"

xOffLineFileAssigner::~xOffLineFileAssigner() {
  // The library holds this object's address as its user pointer, so the request must be released
  // before the object goes.
  Close();
  m_onFinished = nullptr;
}

// On a thread of the library.
void xOffLineFileAssigner::PostTaskMsg(int code, intptr_t parameter, void* user) {
  static_cast<xOffLineFileAssigner*>(user)->PostNotify(static_cast<WPARAM>(code), static_cast<LPARAM>(parameter));
}

bool xOffLineFileAssigner::Start(const char* idnos, int count, int fileId, int fileType) {
  Close();
  m_bSucceeded = 0;
  WIROX_MCSetMulDevOflTask(idnos, count, fileId, fileType, this, &xOffLineFileAssigner::PostTaskMsg, &m_hRequest);
  // True means only that a request handle was obtained; the outcome arrives in OnNotify.
  return m_hRequest != nullptr;
}

void xOffLineFileAssigner::Close() {
  if (m_hRequest == nullptr) return;
  WIROX_CMDReleaseHandle(m_hRequest);
  m_hRequest = nullptr;
  // Comes after the release, so that notifications of the old request are not taken for those of
  // the next.
  DropQueuedNotifications();
}

void xOffLineFileAssigner::OnNotify(WPARAM code, LPARAM parameter) {
  if (m_hRequest == nullptr) return;
  if (code == WIROX_CMD_FAILED) {
    Close();
    m_strText = LangText(69515) + GetErrorCodeText(static_cast<int>(parameter));
    if (m_onFailure) m_onFailure(this, m_strText);
    // Written after m_onFailure returns, so that handler must not destroy the object. On success
    // the flag likewise turns 1 only after m_onDone, in time for m_onFinished.
    m_bSucceeded = 0;
  } else if (code == WIROX_CMD_SUCCESS) {
    m_strText = LangText(69514);
    if (m_onDone) m_onDone(this);
    m_bSucceeded = 1;
  } else {
    return;
  }
  if (m_onFinished) m_onFinished(this);
}
