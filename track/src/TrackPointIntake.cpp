/*
 * Turns the records of a track query into pooled points and keeps them in one list for the charts
 * and other readers. OnTrackCount or OnDevCount gives the total and reserves room; OnTrackData
 * then builds each point, and OnSearchGPSData converts it, lists it, works out its jump flag and
 * distance and reports the progress. m_lock guards the lists and counters, as records arrive on
 * the library's thread while others read. GetPoint and CopyPoints hand out pointers to points that
 * m_pool takes back in ClearPoints, so none may be used after that.
 */
#include "TrackPointIntake.h"

#include <algorithm>
#include <cstring>

#include "DevBase.h"
#include "GpsConvert.h"
#include "ITask.h"
#include "SvrVersion.h"
#include "TrackDistance.h"
#include "TrackSearch.h"
#include "WndTrackBackInfo.h"
#include "VMgrVehicle.h"
#include "jobhive.h"
#include "memoryapi.h"

namespace {

constexpr int kPrefetchPriority = 127;

// Brings new points' memory in on a worker while the records arrive, so that
// the library's thread does not wait on fresh pages.
class CPrefetchTask : public ITask {
 public:
  CPrefetchTask(void* base, size_t bytes) : m_range{base, bytes} {}
  // The result does not matter: pages not brought in here are faulted in when first written.
  void Run() override { PrefetchVirtualMemory(GetCurrentProcess(), 1, &m_range, 0); }

 private:
  WIN32_MEMORY_RANGE_ENTRY m_range;
};

void FaultIn(_VehicleTrack_S* first, int count) {
  auto* task = new CPrefetchTask(first, static_cast<size_t>(count) * sizeof(*first));
  // 0 means that the task was not taken and still belongs to this code. Only the head start is
  // lost.
  if (JOBHIVE_AddWorkThreadTask(task, kPrefetchPriority) == 0) task->Release();
}

// Copies a library text of a fixed field into a zero-terminated one.
void CopyIdno(char* to, size_t toSize, const uint8_t* from) {
  // Writes no zero itself, so the target has to be zeroed beforehand, as TakeTrackPoint does.
  const size_t length = strnlen(reinterpret_cast<const char*>(from), toSize - 1);
  std::memcpy(to, from, length);
}

}  // namespace

CTrackPointIntake::CTrackPointIntake() = default;

CTrackPointIntake::~CTrackPointIntake() { ClearPoints(); }

void CTrackPointIntake::SetWindows(HWND control, HWND parent) {
  m_hControl = control;
  m_hParent = parent;
}

_VehicleTrack_S* TakeTrackPoint(TrackPointPool& pool) {
  _VehicleTrack_S* point = pool.Get();
  // A point may carry an earlier track's data. Callers count on the zeros: nJump stays 0 for a
  // first point, and copied texts are terminated.
  if (point != nullptr) std::memset(point, 0, sizeof(*point));
  return point;
}

void CTrackPointIntake::OnTrackData(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  const char* devIdno = reinterpret_cast<const char*>(bytes + TrackLibRecord::kDevIdno);
  {
    CAutoLock guard(&m_lock);
    // Drops records of devices that OnDevCount did not choose; while the selected total is 0
    // nothing is turned away.
    if (CSvrVersion::IsVersion2() && m_nSelectedTotal != 0 &&
        m_devCounts.count(std::string(devIdno, strnlen(devIdno, 32))) == 0)
      return;
  }
  _VehicleTrack_S* point = TakeTrackPoint(m_pool);
  if (point == nullptr) return;
  std::memcpy(&point->Gps, bytes + TrackLibRecord::kGps, sizeof(point->Gps));
  CopyIdno(point->szVehiIDNO, sizeof(point->szVehiIDNO), bytes + TrackLibRecord::kVehiIdno);
  CopyIdno(point->szDevIDNO, sizeof(point->szDevIDNO), bytes + TrackLibRecord::kDevIdno);
  if (CSvrVersion::IsVersion2()) {
    TrackDevicePoint device = {};
    CopyIdno(device.szDevIDNO, 32 + 1, bytes + TrackLibRecord::kDevIdno);
    device.Gps = point->Gps;
    std::memcpy(&device.Time, bytes + TrackLibRecord::kTime, sizeof(device.Time));
    CAutoLock guard(&m_lock);
    // Listed before the point itself, so that a reader who finds a point also finds its device
    // data under the same index.
    m_devPoints.push_back(device);
  }
  OnSearchGPSData(point);
}

void CTrackPointIntake::OnDevCount(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  int32_t count = 0;
  std::memcpy(&count, bytes, sizeof(count));
  const auto* entries = reinterpret_cast<const TrackDevCountEntry*>(bytes + sizeof(count));
  int total = 0;
  {
    CAutoLock guard(&m_lock);
    m_devCounts.clear();
    m_nSelectedTotal = 0;
    m_bTotalKnown = true;
    for (int i = 0; i < count; ++i) {
      TrackDevCountEntry entry;
      std::memcpy(&entry, entries + i, sizeof(entry));
      // With devices of 300 selected, 200 not selected and 100 selected the total is 400. If none
      // is selected, the first device alone counts, here 300.
      if (entry.nSelected == 0) continue;
      m_nSelectedTotal += entry.nCount;
      m_devCounts[std::string(entry.szDevIDNO, strnlen(entry.szDevIDNO, sizeof(entry.szDevIDNO)))] = entry.nCount;
    }
    if (m_devCounts.empty() && count > 0) {
      TrackDevCountEntry first;
      std::memcpy(&first, entries, sizeof(first));
      m_devCounts[std::string(first.szDevIDNO, strnlen(first.szDevIDNO, sizeof(first.szDevIDNO)))] = first.nCount;
      m_nSelectedTotal = first.nCount;
    }
    m_nTotal = total = m_nSelectedTotal;
    // Called under the lock because it may move the storage of both lists.
    Reserve(total);
  }
  ::PostMessage(m_hControl, WM_TRACK_QUERY_COUNT, static_cast<WPARAM>(total), 0);
}

void CTrackPointIntake::OnTrackCount(const TrackCountRecord& record) {
  CAutoLock guard(&m_lock);
  m_nTotal = record.nTotal;
  m_nCountValues[0] = record.nValue1;
  m_nCountValues[1] = record.nValue2;
  m_bTotalKnown = true;
  Reserve(record.nTotal);
}

// Room for the announced points at once: a long track would otherwise copy
// its lists over and over while it grows, and make its points one by one. The
// points the pool lacks are made in one block, faulted in as they arrive. The
// device points are kept for the device filter of version-2 servers only (116
// bytes a point). A total beyond kMostReserved is not taken at its word: the
// points past it come as the pool grows.
void CTrackPointIntake::Reserve(int total) {
  if (total <= 0) return;
  const int room = std::min(total, kMostReserved);
  m_points.reserve(static_cast<size_t>(room));
  if (CSvrVersion::IsVersion2()) m_devPoints.reserve(static_cast<size_t>(room));
  const int missing = room - m_pool.GetFreeCount();
  // A small shortage is left to the pool's own growth.
  if (missing <= kPoolStep) return;
  m_pBlock = m_pool.Fill(missing);
  m_nBlockPoints = m_pBlock != nullptr ? missing : 0;
  m_nFaultedIn = 0;
  FaultInAhead(static_cast<int>(m_points.size()));
}

// The block's memory is brought in a stretch ahead of the points taken in, so
// that a track announced longer than it comes holds no more than that stretch.
void CTrackPointIntake::FaultInAhead(int taken) {
  // Runs after each listed point, but adds a piece only when fewer than kFaultInAheadPoints lie
  // between the points taken and the memory brought in.
  while (m_nFaultedIn < m_nBlockPoints && m_nFaultedIn < taken + kFaultInAheadPoints) {
    const int count = std::min(kFaultInPiecePoints, m_nBlockPoints - m_nFaultedIn);
    FaultIn(m_pBlock + m_nFaultedIn, count);
    m_nFaultedIn += count;
  }
}

void CTrackPointIntake::ConvertPoint(_VehicleTrack_S* point) {
  std::string key(point->szVehiIDNO);
  if (CSvrVersion::IsVersion2()) {
    // On version-2 servers the conversion goes by the vehicle's main device; without one the key
    // is empty.
    CDevBase* device = CVMgrVehicle::GetInstance()->GetMainDeviceByIdno(point->szVehiIDNO);
    key = device != nullptr && device->GetIdno() != nullptr ? device->GetIdno() : "";
  }
  _GPSVehicleState state = {};
  std::memcpy(state.szDevIDNO, key.data(), std::min(key.size(), sizeof(state.szDevIDNO) - 1));
  state.Gps = point->Gps;
  CGpsConvert::ConvertDevStatusGps(key.c_str(), &state);
  point->Gps = state.Gps;
}

void CTrackPointIntake::OnSearchGPSData(_VehicleTrack_S* point) {
  // The point is finished before it joins the list, so readers never see a
  // point half converted.
  const bool valid = IsTrackPointValid(*point);
  // An invalid point is listed as well, without conversion, jump flag or distance, so that indexes
  // keep matching the device points.
  if (valid) ConvertPoint(point);
  int count = 0;
  {
    CAutoLock guard(&m_lock);
    const int index = static_cast<int>(m_points.size());
    m_points.push_back(point);
    if (valid) {
      if (index > 0) point->nJump = TrackJumpFlag(*m_points[static_cast<size_t>(index - 1)], *point);
      if (point->nJump == 0) {
        m_nLastGood = index;
        if (m_nFirstGood < 0) m_nFirstGood = index;
      }
      AddTrackDistance(m_points, index, m_nGpsDistance);
    }
    count = index + 1;
    FaultInAhead(count);
  }
  // Read once into locals, so that SetCharts cannot change a pointer between the test and the
  // call. The charts are called outside m_lock and take their own.
  CWndTrackBackInfo* speed = m_pSpeedChart.load();
  CWndTrackBackInfo* fuel = m_pFuelChart.load();
  if (speed != nullptr && fuel != nullptr) {
    speed->AddPoint(point);
    fuel->AddPoint(point);
  }
  ReportProgress(count);
}

void CTrackPointIntake::SetCharts(CWndTrackBackInfo* speed, CWndTrackBackInfo* fuel) {
  m_pSpeedChart.store(speed);
  m_pFuelChart.store(fuel);
}

void CTrackPointIntake::CopyPointsToCharts() {
  const std::vector<_VehicleTrack_S*> points = CopyPoints();
  // Fills a chart even if the other is missing, unlike the live feed above, which needs both.
  for (CWndTrackBackInfo* chart : {m_pSpeedChart.load(), m_pFuelChart.load()}) {
    if (chart != nullptr) chart->SetPoints(points);
  }
}

// Without a total the parent gets the bare count; with one the control gets a percentage, and only
// when it changes. Of 400 points the first posts 0, the fourth 1.
void CTrackPointIntake::ReportProgress(int count) {
  int percent = 0;
  {
    CAutoLock guard(&m_lock);
    if (!m_bTotalKnown) {
      ::PostMessage(m_hParent, WM_TRACK_PROGRESS, static_cast<WPARAM>(count), 0);
      return;
    }
    if (m_nTotal == 0) return;
    // Widened first, since count * 100 no longer fits an int above 21474836 points.
    percent = static_cast<int>(static_cast<int64_t>(count) * 100 / m_nTotal);
    if (percent == m_nLastPercent) return;
    m_nLastPercent = percent;
  }
  ::PostMessage(m_hControl, WM_TRACK_LOAD_PERCENT, static_cast<WPARAM>(percent), 0);
}

void CTrackPointIntake::ClearPoints() {
  CAutoLock guard(&m_lock);
  for (_VehicleTrack_S* point : m_points) m_pool.Release(point);
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<_VehicleTrack_S*>().swap(m_points);
  std::vector<TrackDevicePoint>().swap(m_devPoints);
  m_pBlock = nullptr;
  m_nBlockPoints = m_nFaultedIn = 0;
  m_nGpsDistance = 0;
  m_nTotal = 0;
  m_bTotalKnown = false;
  // -1 stands for no good point yet and, in m_nLastPercent, lets 0 percent be reported.
  m_nFirstGood = m_nLastGood = -1;
  m_nLastPercent = -1;
}

int CTrackPointIntake::GetPointCount() {
  CAutoLock guard(&m_lock);
  return static_cast<int>(m_points.size());
}

_VehicleTrack_S* CTrackPointIntake::GetPoint(int index) {
  CAutoLock guard(&m_lock);
  if (index < 0 || index >= static_cast<int>(m_points.size())) return nullptr;
  return m_points[static_cast<size_t>(index)];
}

std::vector<_VehicleTrack_S*> CTrackPointIntake::CopyPoints() {
  CAutoLock guard(&m_lock);
  return m_points;
}

std::vector<TrackDevicePoint> CTrackPointIntake::CopyDevicePoints() {
  CAutoLock guard(&m_lock);
  return m_devPoints;
}

int CTrackPointIntake::GetTotal() {
  CAutoLock guard(&m_lock);
  return m_nTotal;
}

bool CTrackPointIntake::IsTotalKnown() {
  CAutoLock guard(&m_lock);
  return m_bTotalKnown;
}

void CTrackPointIntake::SetTotal(int total) {
  CAutoLock guard(&m_lock);
  m_nTotal = total;
}

int CTrackPointIntake::GetFirstGood() {
  CAutoLock guard(&m_lock);
  return m_nFirstGood;
}

int CTrackPointIntake::GetLastGood() {
  CAutoLock guard(&m_lock);
  return m_nLastGood;
}

int CTrackPointIntake::IsGpsDistance() {
  CAutoLock guard(&m_lock);
  return m_nGpsDistance;
}
