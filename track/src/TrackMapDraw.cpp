/*
 * Draws a track on the map a stretch at a time and joins the gaps left by invalid fixes with lines
 * in a colour of their own. MakeTracks creates the map tracks and has to come before
 * PushTrackPoints, which goes on from m_nDrawnIndex and draws the gaps once it reaches the end of
 * the list; DeleteTracks sets that index back to 0. On version-2 servers the device filter picks
 * whose points are drawn. It remembers its device from call to call, so points have to pass it in
 * order.
 */
#include "TrackMapDraw.h"

#include <algorithm>
#include <cstring>

#include "SvrVersion.h"
#include "TrackPointIntake.h"
#include "UnitText.h"
#include "VehicleTrack.h"

namespace {

// A point far from the device's current one is taken as the next device once
// that device has sent only invalid fixes for this long.
constexpr unsigned kDeviceSwitchSeconds = 30000;
const wchar_t kGapColour[] = L"FF0000";

unsigned SecondsOfDay(const tagPackedTime& time) { return time.Hour() * 3600 + time.Minute() * 60 + time.Second(); }

void PushPoint(int track, const _VehicleTrack_S& point) {
  MAP_TKPushPoint(track, FormatLongitude(&point.Gps.nLongitude), FormatLatitude(&point.Gps.nLatitude));
}

}  // namespace

void CTrackMapDraw::MakeTracks(int vehicleIcon) {
  if (m_hTrack == 0) {
    MAP_TKInsertTrack(m_hMap, &m_hTrack);
    if (vehicleIcon >= 0) MAP_TKInsertMarker(m_hTrack, kVehicleKey, vehicleIcon);
  }
  if (!m_bGapTracks) return;
  for (int& gap : m_hGaps) {
    if (gap != 0) continue;
    MAP_TKInsertTrack(m_hMap, &gap);
    MAP_TKSetTrackColor(gap, kGapColour);
  }
  m_nNextGap = 0;
}

void CTrackMapDraw::DeleteTracks() {
  if (m_hTrack != 0) {
    MAP_TKDeleteTrack(m_hTrack);
    m_hTrack = 0;
  }
  m_nDrawnIndex = 0;
  if (!m_bGapTracks) return;
  for (int& gap : m_hGaps) {
    if (gap == 0) continue;
    MAP_TKDeleteTrack(gap);
    gap = 0;
  }
}

void CTrackMapDraw::PushTrackPoints(const std::vector<_VehicleTrack_S*>& points,
                                    const std::vector<TrackDevicePoint>& devPoints, int replayIndex, int firstGood,
                                    int total) {
  // Holds back until the replay reaches the first good point, and again while the drawn part is
  // ahead of the replay.
  if (replayIndex < firstGood || m_nDrawnIndex > replayIndex || m_nDrawnIndex >= total) return;
  const int count = static_cast<int>(points.size());
  const int end = std::min(m_nDrawnIndex + kStretchPoints, count);
  for (; m_nDrawnIndex < end; ++m_nDrawnIndex) {
    const size_t at = static_cast<size_t>(m_nDrawnIndex);
    // Asked before the validity test below, because the filter has to see invalid fixes to count
    // them.
    if (!devPoints.empty() && at < devPoints.size() && !FilterDevicePoint(devPoints[at])) continue;
    const _VehicleTrack_S& point = *points[at];
    if (IsTrackPointValid(point) && point.nJump == 0) PushPoint(m_hTrack, point);
  }
  MAP_TKDrawPoint(m_hTrack);
  if (m_bGapTracks && end == count) DrawGaps(points);
}

void CTrackMapDraw::PushToGap(const _VehicleTrack_S& point) {
  PushPoint(m_hGaps[m_nNextGap], point);
}

// Each gap piece joins the last valid point before a run of invalid ones to
// the first valid point after it. Runs beyond the last gap track are not drawn.
void CTrackMapDraw::DrawGaps(const std::vector<_VehicleTrack_S*>& points) {
  // With points valid, invalid, invalid, valid, point 0 goes in at i = 1, i = 2 adds nothing and
  // point 3 closes the piece.
  bool inGap = false;
  for (size_t i = 0; i < points.size() && m_nNextGap < kGapTracks; ++i) {
    const _VehicleTrack_S& point = *points[i];
    // Index 0 is handled here even when invalid, so that points[i - 1] below always exists.
    if (IsTrackPointValid(point) || i == 0) {
      if (!inGap) continue;
      PushToGap(point);
      MAP_TKDrawPoint(m_hGaps[m_nNextGap]);
      ++m_nNextGap;
      inGap = false;
    } else if (IsTrackPointValid(*points[i - 1])) {
      PushToGap(*points[i - 1]);
      inGap = true;
    }
  }
}

bool CTrackMapDraw::FilterDevicePoint(const TrackDevicePoint& point) {
  if (!CSvrVersion::IsVersion2()) return true;
  const bool valid = IsTrackGpsValid(point.Gps);
  const unsigned seconds = SecondsOfDay(point.Time);
  // The first point settles the device, whether its fix is valid or not.
  if (!m_bFilterStarted) {
    m_bFilterStarted = true;
    std::memcpy(m_szFilterDevice, point.szDevIDNO, sizeof(m_szFilterDevice));
    m_nInvalidCount = valid ? 0 : 1;
    m_uReferenceSeconds = valid ? 0 : seconds;
    return true;
  }
  const bool current = std::strncmp(point.szDevIDNO, m_szFilterDevice, sizeof(m_szFilterDevice)) == 0;
  if (valid && !current) {
    // With the reference at 10000 seconds, another device is still refused at 40000 and taken from
    // 40001.
    if (m_nInvalidCount == 0 || seconds - m_uReferenceSeconds <= kDeviceSwitchSeconds) return false;
    std::memcpy(m_szFilterDevice, point.szDevIDNO, sizeof(m_szFilterDevice));
    m_nInvalidCount = 0;
    m_uReferenceSeconds = 0;
    return true;
  }
  if (valid) {
    m_nInvalidCount = 0;
    m_uReferenceSeconds = 0;
    return true;
  }
  if (!current) {
    ++m_nInvalidCount;
    return false;
  }
  // The wait runs from the first invalid fix of a run, so later ones leave the reference alone.
  if (m_nInvalidCount == 0) m_uReferenceSeconds = seconds;
  ++m_nInvalidCount;
  return true;
}

void CTrackMapDraw::ResetDeviceFilter() {
  m_bFilterStarted = false;
  std::memset(m_szFilterDevice, 0, sizeof(m_szFilterDevice));
  m_nInvalidCount = 0;
  m_uReferenceSeconds = 0;
}
