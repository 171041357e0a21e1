/*
 * Runs one track query through the library: Open creates the handle and its callbacks, SetParam
 * keeps the query, Start sends it and Stop ends it on a worker. The callbacks get m_pOwner back as
 * their user value and pass records to it or post messages to its window. A stop may still be
 * running when the next query starts or the object closes; the handle is then left to the stop
 * task, and Start opens a fresh one.
 */
#include "TrackSearch.h"

#include "CommonUtility.h"
#include "SvrVersion.h"
#include "TrackPointIntake.h"
#include "TrackStopTask.h"
#include "VehicleTrack.h"
#include "jobhive.h"
#include "wirox.h"

namespace {

constexpr int kStopTaskPriority = 127;
constexpr int kIdnoBufferBytes = 260;

CTrackPointIntake* Intake(void* user) { return static_cast<CTrackPointIntake*>(user); }

}  // namespace

CTrackSearch::~CTrackSearch() { Close(); }

int CTrackSearch::Open() {
  if (m_hTrack != nullptr) return 1;
  WIROX_VTOpenVehiTrack(&m_hTrack);
  WIROX_VTSetVTrackMsgCB(m_hTrack, m_pOwner, FUNTrackMsgCB);
  WIROX_VTSetVTrackDataCB(m_hTrack, m_pOwner, FUNTrackDataCB);
  WIROX_VTSetVTrackCountCB(m_hTrack, m_pOwner, FUNTrackCountCB);
  if (CSvrVersion::IsVersion2()) WIROX_VTSetVTrackDevCountCB(m_hTrack, m_pOwner, FUNTrackDevCountCB);
  return 1;
}

void CTrackSearch::SetParam(const CString& idno, const SYSTEMTIME& begin, const SYSTEMTIME& end, int distance,
                            int parking, int kind) {
  m_strIdno = idno;
  m_tmBegin = begin;
  m_tmEnd = end;
  m_nDistance = distance;
  m_nParking = parking;
  m_nKind = kind;
}

// True means the stop task will close the handle, so the caller must let go of it. False means
// that no stop is pending or that it has finished, and the handle is still the caller's.
bool CTrackSearch::HandOverToPendingStop() {
  const bool handed = m_pPendingStop != nullptr && m_pPendingStop->HandOver();
  m_pPendingStop.reset();
  return handed;
}

int CTrackSearch::Start() {
  if (m_hTrack != nullptr && HandOverToPendingStop()) m_hTrack = nullptr;
  if (m_hTrack == nullptr) Open();
  m_bSearching = true;
  char idno[kIdnoBufferBytes] = {};
  const UINT codePage = CSvrVersion::IsVersion2() ? CP_UTF8 : CP_ACP;
  WideCharToMultiByte(codePage, 0, m_strIdno, -1, idno, sizeof(idno) - 1, nullptr, nullptr);
  const int result = WIROX_VTStartVehiTrack(m_hTrack, idno, &m_tmBegin, &m_tmEnd, m_nKind, m_nDistance, m_nParking);
  // A query that never started sends no end: it fails as a refused one does.
  if (result != WIROX_OK) FUNTrackMsgCB(WIROX_QUERY_FAILED, result, m_pOwner);
  return 1;
}

void CTrackSearch::Stop() {
  if (m_hTrack == nullptr) return;
  // Shared with the task, which may outlive this object.
  m_pPendingStop = std::make_shared<TrackStopState>();
  auto* task = new CTrackStopTask(m_hTrack, m_pPendingStop);
  // Without a running worker pool the query is stopped here rather than never.
  if (JOBHIVE_AddWorkThreadTask(task, kStopTaskPriority) == 0) {
    task->Run();
    // A task the pool did not take is still owned here.
    task->Release();
  }
  m_bSearching = false;
}

void CTrackSearch::Close() {
  if (m_hTrack == nullptr) return;
  if (!HandOverToPendingStop()) WIROX_VTCloseVehiTrack(m_hTrack);
  m_hTrack = nullptr;
}

// Posted, not sent, so the library's thread does not wait for the window.
void CTrackSearch::FUNTrackMsgCB(int code, int parameter, void* user) {
  ::PostMessage(Intake(user)->GetControlWnd(), WM_TRACK_QUERY_MSG, static_cast<WPARAM>(code), parameter);
}

void CTrackSearch::FUNTrackDataCB(const void* record, void* user) { Intake(user)->OnTrackData(record); }

void CTrackSearch::FUNTrackCountCB(const void* record, void* user) {
  const auto* count = static_cast<const TrackCountRecord*>(record);
  DebugTrace(L" CTrackSearch::FUNTrackCountCB[count:%d]", count->nTotal);
  Intake(user)->OnTrackCount(*count);
  ::PostMessage(Intake(user)->GetControlWnd(), WM_TRACK_QUERY_COUNT, static_cast<WPARAM>(count->nTotal), 0);
}

void CTrackSearch::FUNTrackDevCountCB(const void* record, void* user) { Intake(user)->OnDevCount(record); }
