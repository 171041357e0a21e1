// The points of the track being searched or replayed: taken in on the network
// library's thread as the query delivers them, read on the UI thread. Every
// point comes from the intake's pool; the list owns the points it holds.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AutoLock.h"
#include "ObjPool.h"
#include "TrackMessages.h"
#include "VehicleTrack.h"


#pragma pack(push, 1)
// What the device filter of the replay needs of each received point.
struct TrackDevicePoint {
  char szDevIDNO[40];
  _GPSVehicleGps Gps;
  tagPackedTime Time;
};
#pragma pack(pop)
static_assert(sizeof(TrackDevicePoint) == 116, "device point record");

class CWndTrackBackInfo;

using TrackPointPool = CObjPool<_VehicleTrack_S>;

// A zero-filled point from the pool; null when memory ran out.
_VehicleTrack_S* TakeTrackPoint(TrackPointPool& pool);

class CTrackPointIntake {
 public:
  static constexpr int kPoolStep = 1024;
  static constexpr int kPoolKeep = 4096;
  // The most points made ahead for an announced total (1.3 GB).
  static constexpr int kMostReserved = 8 * 1024 * 1024;
  // Points brought into memory by a worker at a time, and how far ahead of
  // the points taken in (16 MB and 64 MB).
  static constexpr int kFaultInPiecePoints = 104857;
  static constexpr int kFaultInAheadPoints = 4 * kFaultInPiecePoints;

  CTrackPointIntake();
  virtual ~CTrackPointIntake();
  CTrackPointIntake(const CTrackPointIntake&) = delete;
  CTrackPointIntake& operator=(const CTrackPointIntake&) = delete;

  // The replay control (query messages, counts, percentages) and its parent
  // (totals and progress).
  void SetWindows(HWND control, HWND parent);
  HWND GetControlWnd() const { return m_hControl; }
  // The charts that follow the intake; each point is appended to both.
  void SetCharts(CWndTrackBackInfo* speed, CWndTrackBackInfo* fuel);
  // Both charts' lists become a copy of the point list.
  void CopyPointsToCharts();

  // On the library's thread.
  void OnTrackData(const void* record);
  void OnDevCount(const void* record);
  void OnTrackCount(const TrackCountRecord& record);
  void OnSearchGPSData(_VehicleTrack_S* point);

  void ClearPoints();

  int GetPointCount();
  _VehicleTrack_S* GetPoint(int index);
  std::vector<_VehicleTrack_S*> CopyPoints();
  // Empty unless the server is of version 2, where the device filter reads them.
  std::vector<TrackDevicePoint> CopyDevicePoints();
  int GetTotal();
  bool IsTotalKnown();
  void SetTotal(int total);
  int GetFirstGood();
  int GetLastGood();
  int IsGpsDistance();

  // For a track file loaded into the list: the list, the pool and the values
  // the loader fills, under the list lock.
  template <class Load>
  bool LoadWith(Load load) {
    CAutoLock guard(&m_lock);
    return load(m_points, m_pool, m_nGpsDistance, m_nFirstGood, m_nLastGood);
  }

 protected:
  // Brings a valid point's coordinates to the map's datum.
  virtual void ConvertPoint(_VehicleTrack_S* point);

 private:
  void ReportProgress(int count);
  // The caller holds the list lock.
  void Reserve(int total);
  void FaultInAhead(int taken);

  CMutexLock m_lock;
  TrackPointPool m_pool{kPoolStep, kPoolKeep};
  std::vector<_VehicleTrack_S*> m_points;
  std::vector<TrackDevicePoint> m_devPoints;
  // The pool's block made for the announced points, and how much of it has
  // been handed to a worker to bring into memory.
  _VehicleTrack_S* m_pBlock = nullptr;
  int m_nBlockPoints = 0;
  int m_nFaultedIn = 0;
  std::map<std::string, int> m_devCounts;
  int m_nSelectedTotal = 0;
  int m_nTotal = 0;
  bool m_bTotalKnown = false;
  int m_nCountValues[2] = {};
  int m_nFirstGood = -1;
  int m_nLastGood = -1;
  int m_nGpsDistance = 0;
  int m_nLastPercent = -1;
  HWND m_hControl = nullptr;
  HWND m_hParent = nullptr;
  std::atomic<CWndTrackBackInfo*> m_pSpeedChart{nullptr};
  std::atomic<CWndTrackBackInfo*> m_pFuelChart{nullptr};
};
