#include "DownSnapshotMultiple.h"

#include <cwchar>

#include "DevBase.h"
#include "Language.h"
#include "strell.h"

namespace {

constexpr int kSnapNewPicture = -17;
constexpr int kSnapshotSeriesTitleText = 33031;

}  // namespace

CString CDownSnapshotMultiple::GetTitle() const { return LangText(kSnapshotSeriesTitleText); }

BOOL CDownSnapshotMultiple::Start() {
  if (m_hSnapshot != 0) return FALSE;
  CDevBase* device = FindChannelDevice();
  if (device == nullptr) {
    Notify(SNAPSHOT_FAILED, 0);
    return FALSE;
  }
  // The first picture's notice carries an empty path, also when the object
  // ran a series before.
  SetDownFileName(L"");
  const int result = STRELL_SNOpenSnapshotMultiple(&m_hSnapshot, device->GetIdno(), m_nChannel, m_nStartTime,
                                                   m_nStopTime, m_nInterval, m_nUploadMode);
  if (m_hSnapshot == 0) {
    Notify(SNAPSHOT_FAILED, result);
    return FALSE;
  }
  STRELL_SNSetSnapMultipleMsgCB(m_hSnapshot, this, SnapMsgCallback);
  STRELL_SNSetSnapMultipleDataCB(m_hSnapshot, this, SnapDataCallback);
  STRELL_SNStartSnapshotMultiple(m_hSnapshot);
  return TRUE;
}

BOOL CDownSnapshotMultiple::Stop() {
  if (m_hSnapshot == 0) return FALSE;
  STRELL_SNSetSnapMultipleMsgCB(m_hSnapshot, nullptr, IgnoreSnapMsg);
  STRELL_SNSetSnapMultipleDataCB(m_hSnapshot, nullptr, IgnoreSnapData);
  STRELL_SNStopSnapshotMultiple(m_hSnapshot);
  STRELL_SNCloseSnapshotMultiple(m_hSnapshot);
  m_hSnapshot = 0;
  CloseOutputFile();
  return TRUE;
}

// A picture lost on the way (-5, -7) leaves the series running; the next one
// begins a file of its own.
void CDownSnapshotMultiple::DoRealMsgCB(int code) {
  if (HandleCommonCode(L"CDownSnapshotMultiple::DoRealMsgCB :%d ------------------", code)) return;
  if (code == kSnapNewPicture) {
    BeginPicture();
    return;
  }
  Notify(SNAPSHOT_FAILED, code);
}

// The owner hears of the finished picture while its path still lives: the
// message is sent, not posted.
void CDownSnapshotMultiple::BeginPicture() {
  wchar_t finished[MAX_PATH];
  wcscpy(finished, m_szDownFileName);
  wchar_t folder[MAX_PATH] = {};
  wchar_t name[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"Snapshot", 0, name) == 0) name[0] = L'\0';
  CloseOutputFile();
  SetDownFileName(name);
  OpenOutputFile();
  if (m_hNotifyWnd != nullptr) {
    ::SendMessageW(m_hNotifyWnd, m_uNotifyMsg, SNAPSHOT_PICTURE_READY, reinterpret_cast<LPARAM>(finished));
  }
}
