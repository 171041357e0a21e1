/*
 * Gives searches a common way to report to their owner window by posted messages, and picks the
 * search class for a location.
 */
#include "Search.h"

#include <cstring>

#include "LocalRecSearch.h"
#include "NetSearch.h"
#include "RecFileItem.h"

CSearch::CSearch(int location, int fileType)
    : m_hSearch(0),
      m_nLocation(location),
      m_hOwner(nullptr),
      m_uStatusMsg(WM_REC_SEARCH_MSG),
      m_uFileMsg(WM_REC_SEARCH_FILE),
      m_nFileType(fileType) {}

CSearch::~CSearch() = default;

void CSearch::PostStatus(int code, int param) const {
  if (m_hOwner != nullptr) PostMessage(m_hOwner, m_uStatusMsg, static_cast<WPARAM>(code), param);
}

void CSearch::PostFile(const RecFileInfo& file) const {
  if (m_hOwner == nullptr) return;
  auto* copy = new RecFileInfo;
  std::memcpy(copy, &file, sizeof(RecFileInfo));
  // The receiver of the message owns the copy and must delete it; a failed post leaves it here.
  if (!PostMessage(m_hOwner, m_uFileMsg, reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}

// The caller owns the result, which is null for an unknown location.
CSearch* CreateRecSearch(int location, int fileType) {
  switch (location) {
    case REC_LOC_DEVICE:
    case REC_LOC_STORAGE_SVR:
    case REC_LOC_DOWNLOAD_SVR:
      return new CNetSearch(location, fileType);
    case REC_LOC_LOCAL_DISK:
      return new CLocalRecSearch();
    default:
      return nullptr;
  }
}
