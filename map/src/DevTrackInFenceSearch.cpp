/*
 * Runs one search at a time for device tracks inside a fence and passes what it finds to a window.
 * StartSearch opens the handle, sets both callbacks and starts; the callbacks post to m_hNotify;
 * StopSearch closes the handle. The object is the callbacks' user pointer, so it must outlive the
 * search.
 */
#include "DevTrackInFenceSearch.h"

#include <cstring>
#include <vector>

#include "wirox.h"

CDevTrackInFenceSearch::CDevTrackInFenceSearch(HWND notify) : m_bSearching(0), m_hNotify(notify), m_hSearch(nullptr) {}

CDevTrackInFenceSearch::~CDevTrackInFenceSearch() {
  StopSearch();
  // StopSearch closes the handle only during a search; one left open by a failed start is closed
  // here.
  if (m_hSearch != nullptr) {
    WIROX_VTCloseVehiTrackInFence(m_hSearch);
    m_hSearch = nullptr;
  }
}

int CDevTrackInFenceSearch::StartSearch(std::list<int>& devIds, const SYSTEMTIME* begin, const SYSTEMTIME* end,
                                        int coordType, int areaKind, const char* longitudes, const char* latitudes,
                                        int reserved) {
  // During a search the answer is 1, though the new request is not taken; devIds is emptied only
  // beyond this point.
  if (m_bSearching || devIds.empty()) return m_bSearching;
  std::vector<int> ids(devIds.begin(), devIds.end());
  devIds.clear();
  // A handle kept from a failed start is used again, with its callbacks already set.
  if (m_hSearch == nullptr) {
    if (WIROX_VTOpenVehiTrackInFence(&m_hSearch) != WIROX_OK) {
      m_hSearch = nullptr;
      return m_bSearching;
    }
    WIROX_VTSetVTrackInFenceMsgCB(m_hSearch, this, &CDevTrackInFenceSearch::OnSearchMsg);
    WIROX_VTSetVTrackInFenceDataCB(m_hSearch, this, &CDevTrackInFenceSearch::OnSearchData);
  }
  if (WIROX_VTStartVehiTrackInFence(m_hSearch, ids.data(), static_cast<int>(ids.size()), begin, end, coordType,
                                    areaKind, longitudes, latitudes, reserved) == WIROX_OK) {
    m_bSearching = 1;
  }
  return m_bSearching;
}

int CDevTrackInFenceSearch::StopSearch() {
  if (!m_bSearching) return 1;
  m_bSearching = 0;
  WIROX_VTSetVTrackInFenceMsgCB(m_hSearch, this, nullptr);
  WIROX_VTStopVehiTrackInFence(m_hSearch);
  WIROX_VTCloseVehiTrackInFence(m_hSearch);
  m_hSearch = nullptr;
  return 1;
}

void CDevTrackInFenceSearch::OnSearchMsg(int code, int parameter, void* user) {
  auto* search = static_cast<CDevTrackInFenceSearch*>(user);
  if (search == nullptr || search->m_hNotify == nullptr) return;
  ::PostMessageW(search->m_hNotify, WM_TRACK_FENCE_MSG, static_cast<WPARAM>(code), static_cast<LPARAM>(parameter));
}

void CDevTrackInFenceSearch::OnSearchData(const void* record, void* user) {
  auto* search = static_cast<CDevTrackInFenceSearch*>(user);
  if (search == nullptr || search->m_hNotify == nullptr || record == nullptr) return;
  // The message is handled after this callback has returned, so it carries a copy. The receiving
  // window deletes it; only a failed post leaves that to this method.
  auto* copy = new FenceTrackRecord;
  std::memcpy(copy, record, sizeof(*copy));
  if (!::PostMessageW(search->m_hNotify, WM_TRACK_FENCE_DATA, reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}
