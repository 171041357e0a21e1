#include "DownSnapshot.h"

#include "DevBase.h"
#include "LogWriter.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "Language.h"
#include "strell.h"

namespace {

constexpr int kSnapStarted = 0;
// Reports on the way that change nothing for the owner.
constexpr int kSnapPassingA = -5;
constexpr int kSnapPassingB = -7;
constexpr int kSnapFinished = -12;
constexpr int kSnapshotTitleText = 24002;

}  // namespace

void CDownSnapshot::SnapMsgCallback(int code, void* user) { static_cast<CDownObject*>(user)->DoRealMsgCB(code); }

void CDownSnapshot::SnapDataCallback(const char* data, int length, int offset, void* user) {
  static_cast<CDownObject*>(user)->OnData(data, length, offset);
}

CString CDownSnapshot::GetTitle() const { return LangText(kSnapshotTitleText); }

CDevBase* CDownSnapshot::FindChannelDevice() const {
  CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevId(m_nDevId);
  return vehicle != nullptr ? vehicle->FindDeviceByChannel(m_nChannel) : nullptr;
}

// A start that cannot reach the device is reported as a failure, so the owner
// does not wait for an outcome that never comes.
BOOL CDownSnapshot::Start() {
  if (m_hSnapshot != 0) return FALSE;
  OpenOutputFile();
  CDevBase* device = FindChannelDevice();
  if (device == nullptr) {
    Notify(SNAPSHOT_FAILED, 0);
    return FALSE;
  }
  const int result = STRELL_SNOpenSnapshot(&m_hSnapshot, device->GetIdno(), m_nChannel);
  if (m_hSnapshot == 0) {
    Notify(SNAPSHOT_FAILED, result);
    return FALSE;
  }
  STRELL_SNSetSnapMsgCB(m_hSnapshot, this, SnapMsgCallback);
  STRELL_SNSetSnapDataCB(m_hSnapshot, this, SnapDataCallback);
  STRELL_SNStartSnapshot(m_hSnapshot);
  return TRUE;
}

// The callbacks go first: the library's thread calls nothing of this object
// while the snapshot stops.
BOOL CDownSnapshot::Stop() {
  if (m_hSnapshot == 0) return FALSE;
  STRELL_SNSetSnapMsgCB(m_hSnapshot, nullptr, IgnoreSnapMsg);
  STRELL_SNSetSnapDataCB(m_hSnapshot, nullptr, IgnoreSnapData);
  STRELL_SNStopSnapshot(m_hSnapshot);
  STRELL_SNCloseSnapshot(m_hSnapshot);
  m_hSnapshot = 0;
  CloseOutputFile();
  return TRUE;
}

bool CDownSnapshot::HandleCommonCode(const wchar_t* logFormat, int code) {
  CLogWriter::GetInstance()->Log(1, logFormat, code);
  if (code == kSnapStarted || code == kSnapPassingA || code == kSnapPassingB) return true;
  if (code == kSnapFinished) {
    Notify(SNAPSHOT_FINISHED, 0);
    return true;
  }
  return false;
}

void CDownSnapshot::DoRealMsgCB(int code) {
  if (!HandleCommonCode(L"CDownSnapshot::DoRealMsgCB :%d ------------------", code)) Notify(SNAPSHOT_FAILED, code);
}
