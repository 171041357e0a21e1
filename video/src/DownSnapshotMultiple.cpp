#include "DownSnapshotMultiple.h"

#include "strell.h"

namespace {

constexpr int kStarted = 0;
// Ends a series that brought no picture as a failure.
constexpr int kNoPicture = -9;
constexpr int kNewPicture = -17;

}  // namespace

int CDownSnapshotMultiple::Open() {
  {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bWriteFailed = false;
    m_lstReady.clear();
  }
  m_szDownFileName[0] = L'\0';
  int result = STRELL_SNOpenSnapshotMultiple(&m_hSnapshot, m_strIdno, m_nChannel, m_nStartTime / 1000,
                                             m_nStopTime / 1000, m_nInterval / 1000, m_nUploadMode);
  if (result != STRELL_OK) return result;
  STRELL_SNSetSnapMultipleMsgCB(m_hSnapshot, this, [](int code, void* user) {
    static_cast<CDownSnapshotMultiple*>(user)->OnMessage(code);
  });
  STRELL_SNSetSnapMultipleDataCB(m_hSnapshot, this, [](const char* data, int length, int offset, void* user) {
    static_cast<CDownSnapshotMultiple*>(user)->OnData(data, length, offset);
  });
  return STRELL_SNStartSnapshotMultiple(m_hSnapshot);
}

// A new picture begins: the one before it, when whole, is ready. The end
// keeps the last picture as the target file.
void CDownSnapshotMultiple::OnMessage(int code) {
  if (code == kStarted) return;
  if (code != kNewPicture) return CDownSnapshot::OnMessage(m_szDownFileName[0] != L'\0' ? code : kNoPicture);
  if (m_szDownFileName[0] != L'\0' && FinishPicture()) {
    Report(SNAPSHOT_PICTURE_READY, reinterpret_cast<LPARAM>(m_lstReady.back().c_str()));
  }
  BeginPicture();
}

bool CDownSnapshotMultiple::FinishPicture() {
  ClosePicture();
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_bWriteFailed) return false;
  m_lstReady.emplace_back(m_szDownFileName);
  return true;
}

void CDownSnapshotMultiple::BeginPicture() {
  wchar_t folder[MAX_PATH] = {};
  wchar_t name[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"vekclientbmp", 0, name) == 0) name[0] = L'\0';
  SetDownFileName(name);
  std::lock_guard<std::mutex> guard(m_Lock);
  m_pFile = name[0] != L'\0' ? _wfopen(m_szDownFileName, L"wb") : nullptr;
  m_bWriteFailed = m_pFile == nullptr;
}
