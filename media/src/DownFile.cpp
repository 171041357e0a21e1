/*
 * Downloads a recording either as a whole file, through a library download handle, or as a time
 * span, through a CPlayback object made when first needed. Stop and GetFlowRate try the handle
 * first and fall back to the CPlayback. Messages about a whole file go to the window from
 * SetNotify and to the callback, while those about a span go to the window from SetPlaybackNotify.
 */
#include "DownFile.h"

#include "Playback.h"
#include "StringHelpers.h"

CDownFile::CDownFile(int fileType)
    : m_hDownFile(0),
      m_nFileType(fileType),
      m_hOwner(nullptr),
      m_uMsg(0),
      m_pUser(nullptr),
      m_pfnCallback(nullptr),
      m_pPlayback(nullptr) {}

CDownFile::~CDownFile() {
  if (m_pPlayback != nullptr) {
    m_pPlayback->StopDown();
    delete m_pPlayback;
  }
}

// Returns 1 when started and 0 when not, the reverse of the library's 0 for success.
int CDownFile::StartDownFile(const RecFileInfo* file, CString localPath) {
  if (file == nullptr || STRELL_DFOpenDownFile(&m_hDownFile, m_nFileType) != 0) {
    m_hDownFile = 0;
    return 0;
  }
  // Set before the start, so that messages sent from then on have a receiver.
  STRELL_DFSetDFileMsgCB(m_hDownFile, this, &CDownFile::OnDownFileMsgCB);
  if (STRELL_DFStartDownFile(m_hDownFile, file, xWcharToAnsi(localPath.GetString()).c_str()) != 0) {
    // A zero handle is how the other methods know that no whole-file download is open.
    STRELL_DFCloseDownFile(m_hDownFile);
    m_hDownFile = 0;
    return 0;
  }
  return 1;
}

int CDownFile::StartDownByTime(const RecFileInfo* file, CString localPath, int beginMs, int endMs) {
  if (file == nullptr) return 0;
  const std::string path = xWcharToAnsi(localPath.GetString());
  return SpanPlayback()->StartDown(file, file->channel, beginMs, endMs, path.c_str()) == 0 ? 1 : 0;
}

// Returns 1 only when a whole-file download was stopped; ending a span download gives 0.
int CDownFile::Stop() {
  if (m_hDownFile != 0) {
    STRELL_DFStopDownFile(m_hDownFile);
    STRELL_DFCloseDownFile(m_hDownFile);
    m_hDownFile = 0;
    return 1;
  }
  if (m_pPlayback != nullptr) {
    m_pPlayback->StopDown();
    delete m_pPlayback;
    // The window set by SetPlaybackNotify goes with the object, so it must be set again before the
    // next span download.
    m_pPlayback = nullptr;
  }
  return 0;
}

int CDownFile::GetFlowRate() {
  int rate = 0;
  if (m_hDownFile != 0) {
    STRELL_DFGetFlowRate(m_hDownFile, &rate);
  } else if (m_pPlayback != nullptr) {
    m_pPlayback->GetFlowRate(&rate);
  }
  return rate;
}

// Only a span download has a progress; otherwise the result is 1 and *percent is left alone.
int CDownFile::GetProgress(double* percent) {
  return m_pPlayback != nullptr ? m_pPlayback->GetDownProgress(percent) : 1;
}

void CDownFile::SetNotify(HWND owner, UINT message) {
  m_hOwner = owner;
  m_uMsg = message;
}

void CDownFile::SetCallback(void* user, Callback callback) {
  m_pUser = user;
  m_pfnCallback = callback;
}

void CDownFile::SetPlaybackNotify(HWND owner) {
  SpanPlayback()->SetNotify(owner);
}

CPlayback* CDownFile::SpanPlayback() {
  if (m_pPlayback == nullptr) m_pPlayback = new CPlayback();
  return m_pPlayback;
}

int CDownFile::OnDownFileMsg(int code, int param, void* user) {
  auto* self = static_cast<CDownFile*>(user);
  if (self->m_hOwner != nullptr) PostMessage(self->m_hOwner, self->m_uMsg, static_cast<WPARAM>(code), param);
  return self->m_pfnCallback != nullptr ? self->m_pfnCallback(code, param, self->m_pUser) : 0;
}

void CDownFile::OnDownFileMsgCB(int code, int param, void* user) { OnDownFileMsg(code, param, user); }
