// One track-in-fence search of the client network library: which of the
// given devices were inside an area during a period. Its callbacks copy and
// post to the notify window: WM_TRACK_FENCE_MSG (wParam code, lParam
// parameter) and WM_TRACK_FENCE_DATA (wParam a heap FenceTrackRecord that the
// handler frees).
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>

#define WM_TRACK_FENCE_MSG 5680
#define WM_TRACK_FENCE_DATA 5681

#pragma pack(push, 1)
struct FenceTrackRecord {
  int32_t nDevId;
  uint32_t uEnterTime;  // packed local date-time
  uint32_t uExitTime;   // all fields 0 when the vehicle did not leave in the period
  int32_t nEnterLng;    // millionths of a degree
  int32_t nEnterLat;
  int32_t nExitLng;
  int32_t nExitLat;
  uint8_t Reserved[32];
};
#pragma pack(pop)
static_assert(sizeof(FenceTrackRecord) == 60);

class CDevTrackInFenceSearch {
 public:
  explicit CDevTrackInFenceSearch(HWND notify);
  virtual ~CDevTrackInFenceSearch();
  CDevTrackInFenceSearch(const CDevTrackInFenceSearch&) = delete;
  CDevTrackInFenceSearch& operator=(const CDevTrackInFenceSearch&) = delete;

  // Starts when idle and the list is not empty; the list is consumed.
  // Returns the searching flag.
  virtual int StartSearch(std::list<int>& devIds, const SYSTEMTIME* begin, const SYSTEMTIME* end, int coordType,
                          int areaKind, const char* longitudes, const char* latitudes, int reserved);
  int StopSearch();
  int IsSearching() const { return m_bSearching; }

 private:
  static void OnSearchMsg(int code, int parameter, void* user);
  static void OnSearchData(const void* record, void* user);

  int m_bSearching;
  HWND m_hNotify;
  void* m_hSearch;
};
