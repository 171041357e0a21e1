#include "DownSnapshot.h"

#include "strell.h"

namespace {

constexpr int kStarted = 0;
constexpr int kFinished = -12;

}  // namespace

CDownSnapshot::~CDownSnapshot() { CDownSnapshot::Stop(); }

void CDownSnapshot::MessageCallback(int code, void* user) { static_cast<CDownSnapshot*>(user)->OnMessage(code); }

void CDownSnapshot::DataCallback(const char* data, int length, int offset, void* user) {
  static_cast<CDownSnapshot*>(user)->OnData(data, length, offset);
}

BOOL CDownSnapshot::Start(HWND notify) {
  Stop();
  m_hNotify = notify;
  if (Open() != STRELL_OK) {
    Stop();
    Report(SNAPSHOT_FAILED);
    return FALSE;
  }
  return TRUE;
}

int CDownSnapshot::Open() {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bWriteFailed = false;
    m_pFile = _wfopen(m_szDownFileName, L"wb");
    if (m_pFile == nullptr) return STRELL_ERR;
  }
  int result = STRELL_SNOpenSnapshot(&m_hSnapshot, m_strIdno, m_nChannel);
  if (result != STRELL_OK) return result;
  STRELL_SNSetSnapMsgCB(m_hSnapshot, this, MessageCallback);
  STRELL_SNSetSnapDataCB(m_hSnapshot, this, DataCallback);
  return STRELL_SNStartSnapshot(m_hSnapshot);
}

// The media library joins its thread in the stop: no callback runs after it.
void CDownSnapshot::Stop() {
  if (m_hSnapshot != 0) {
    STRELL_SNStopSnapshot(m_hSnapshot);
    STRELL_SNCloseSnapshot(m_hSnapshot);
    m_hSnapshot = 0;
  }
  ClosePicture();
}

void CDownSnapshot::OnMessage(int code) {
  if (code == kStarted) return;
  ClosePicture();
  bool written = false;
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    written = !m_bWriteFailed;
  }
  Report(code == kFinished && written ? SNAPSHOT_FINISHED : SNAPSHOT_FAILED);
}

void CDownSnapshot::OnData(const char* data, int length, int offset) { WritePicture(data, length, offset); }

bool CDownSnapshot::WritePicture(const char* data, int length, int offset) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_pFile == nullptr || data == nullptr || length < 0 || offset < 0) return false;
  if (fseek(m_pFile, offset, SEEK_SET) != 0 ||
      fwrite(data, 1, static_cast<size_t>(length), m_pFile) != static_cast<size_t>(length)) {
    m_bWriteFailed = true;
    return false;
  }
  return true;
}

void CDownSnapshot::ClosePicture() {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_pFile == nullptr) return;
  if (fclose(m_pFile) != 0) m_bWriteFailed = true;
  m_pFile = nullptr;
}

void CDownSnapshot::Report(int outcome, LPARAM param) {
  if (m_hNotify != nullptr) ::PostMessageW(m_hNotify, ResultMessage(), static_cast<WPARAM>(outcome), param);
}
