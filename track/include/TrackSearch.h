// A vehicle's GPS track query through the network library. The callbacks run
// on the library's thread and hand everything to the owner's intake; the end
// or failure of the query reaches the owner's window as WM_TRACK_QUERY_MSG.
#pragma once

#include <windows.h>

#include <atlstr.h>

#include <memory>

class CTrackPointIntake;
struct TrackStopState;

constexpr UINT WM_TRACK_QUERY_MSG = 5670;    // wParam code (1 failed, 3 finished), lParam parameter
constexpr UINT WM_TRACK_QUERY_COUNT = 5672;  // wParam total

class CTrackSearch {
 public:
  explicit CTrackSearch(CTrackPointIntake* owner) : m_pOwner(owner) {}
  virtual ~CTrackSearch();
  CTrackSearch(const CTrackSearch&) = delete;
  CTrackSearch& operator=(const CTrackSearch&) = delete;

  // A handle whose stop is still queued is left to that stop to close: a new
  // search then gets a handle of its own, so the late stop cannot end it.
  int Open();
  void SetParam(const CString& idno, const SYSTEMTIME& begin, const SYSTEMTIME& end, int distance, int parking,
                int kind);
  int Start();
  // The library's stop runs on a worker thread; callbacks may still come
  // until it has run.
  void Stop();
  void Close();

  bool IsSearching() const { return m_bSearching; }

  static void FUNTrackMsgCB(int code, int parameter, void* user);
  static void FUNTrackDataCB(const void* record, void* user);
  static void FUNTrackCountCB(const void* record, void* user);
  static void FUNTrackDevCountCB(const void* record, void* user);

 private:
  bool HandOverToPendingStop();

  void* m_hTrack = nullptr;
  std::shared_ptr<TrackStopState> m_pPendingStop;
  bool m_bSearching = false;
  CTrackPointIntake* m_pOwner;
  CString m_strIdno;
  SYSTEMTIME m_tmBegin = {};
  SYSTEMTIME m_tmEnd = {};
  int m_nKind = 1;
  int m_nDistance = 0;
  int m_nParking = 0;
};
