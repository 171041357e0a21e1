// The replayed track on the track pane's map: the map track fed in stretches
// as the replay reaches the drawn part, the red gap pieces over runs of
// invalid fixes, and the device filter of vehicles with several devices.
#pragma once

#include <vector>

#include "vuzedar.h"

struct _VehicleTrack_S;
struct TrackDevicePoint;

class CTrackMapDraw {
 public:
  static constexpr int kStretchPoints = 10000;
  static constexpr int kGapTracks = 500;
  static constexpr int kVehicleKey = 999999;

  void SetMap(HMAP map) { m_hMap = map; }
  void SetGapTracksEnabled(bool enabled) { m_bGapTracks = enabled; }

  int GetTrack() const { return m_hTrack; }
  int GetDrawnIndex() const { return m_nDrawnIndex; }

  // The map track with the vehicle marker of `vehicleIcon` (none when
  // negative), and the empty gap tracks.
  void MakeTracks(int vehicleIcon);
  void DeleteTracks();

  // Pushes and draws the next stretch once the replay has reached the drawn
  // part; after the last stretch the gap pieces are drawn.
  void PushTrackPoints(const std::vector<_VehicleTrack_S*>& points, const std::vector<TrackDevicePoint>& devPoints,
                       int replayIndex, int firstGood, int total);

  // Follows one device at a time: true when the point is to be drawn.
  bool FilterDevicePoint(const TrackDevicePoint& point);
  // A new track starts the filter afresh.
  void ResetDeviceFilter();

 private:
  void DrawGaps(const std::vector<_VehicleTrack_S*>& points);
  void PushToGap(const _VehicleTrack_S& point);

  HMAP m_hMap = nullptr;
  int m_hTrack = 0;
  int m_nDrawnIndex = 0;
  bool m_bGapTracks = false;
  int m_hGaps[kGapTracks] = {};
  int m_nNextGap = 0;

  bool m_bFilterStarted = false;
  char m_szFilterDevice[40] = {};
  int m_nInvalidCount = 0;
  unsigned m_uReferenceSeconds = 0;
};
