/*
 * Searches for recordings on devices and servers through the STRELL library. Both search calls go
 * through Open, which drops the earlier search, opens a handle and registers the callbacks, so one
 * object runs one search at a time. Files and status codes come back with this object as `user`
 * and are posted through the base class.
 */
#include "NetSearch.h"

#include "RecFileItem.h"
#include "SvrVersion.h"
#include "VMgrVehicle.h"
#include "VehicleBase.h"
#include "xUtility.h"

namespace {

constexpr size_t kMaxIdnoBytes = 259;

}  // namespace

CNetSearch::CNetSearch(int location, int fileType) : CSearch(location, fileType) {}

CNetSearch::~CNetSearch() { CNetSearch::Stop(); }

// Gives the id to search by. For the storage and download servers under version 2 this is the id
// of the vehicle that owns the device; when no such vehicle is found, the device's own id is kept.
// A null id counts as empty.
std::string CNetSearch::SearchedIdno(const wchar_t* devIdno) const {
  std::string idno = xWStringToUtf8(devIdno != nullptr ? devIdno : L"");
  if (idno.size() > kMaxIdnoBytes) idno.resize(kMaxIdnoBytes);
  const bool server = m_nLocation == REC_LOC_STORAGE_SVR || m_nLocation == REC_LOC_DOWNLOAD_SVR;
  if (server && CSvrVersion::IsVersion2()) {
    if (CVehicleBase* vehicle = CVMgrVehicle::GetInstance()->FindByDevIdno(idno.c_str())) return vehicle->GetIdno();
  }
  return idno;
}

// Returns 0 with the handle ready, or the library's error with no handle kept.
int CNetSearch::Open(const wchar_t* devIdno) {
  Stop();
  const int result = STRELL_SFOpenSrchFile(&m_hSearch, SearchedIdno(devIdno).c_str(), m_nLocation, m_nFileType);
  if (result != 0) {
    m_hSearch = 0;
    return result;
  }
  // The callbacks must be in place before the caller starts the search, or early results would
  // have no receiver.
  STRELL_SFSetSearchMsgCB(m_hSearch, this, &CNetSearch::OnNetSearchMsg);
  STRELL_SFSetSearchFileCB(m_hSearch, this, &CNetSearch::OnNetSearchFile);
  return 0;
}

int CNetSearch::Search(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day,
                       int beginSecond, int endSecond, int alarmType) {
  const int opened = Open(devIdno);
  if (opened != 0) return opened;
  // The library takes the record type before the channel, the other way round from this method.
  // Both are ints, so the compiler would not notice a swap.
  return STRELL_SFStartSearchFile(m_hSearch, year, month, day, recordType, channel, beginSecond, endSecond,
                                  alarmType);
}

int CNetSearch::Search1078(const wchar_t* devIdno, int channel, int recordType, int year, int month, int day,
                           int beginSecond, int endSecond, unsigned alarmMaskLow, unsigned alarmMaskHigh,
                           BYTE resourceType, BYTE streamType, BYTE storageType, int alarmType) {
  const int opened = Open(devIdno);
  if (opened != 0) return opened;
  return STRELL_SFStartSearchFile1078(m_hSearch, year, month, day, recordType, channel, beginSecond, endSecond,
                                      alarmMaskLow, alarmMaskHigh, resourceType, streamType, storageType,
                                      alarmType);
}

// Clearing the handle makes a second call harmless, as when Open follows a Stop.
void CNetSearch::Stop() {
  if (m_hSearch == 0) return;
  STRELL_SFStopSearchFile(m_hSearch);
  STRELL_SFCloseSearchFile(m_hSearch);
  m_hSearch = 0;
}

void CNetSearch::OnNetSearchMsg(int code, int param, void* user) {
  static_cast<CNetSearch*>(user)->PostStatus(code, param);
}

void CNetSearch::OnNetSearchFile(const RecFileInfo* file, void* user) {
  if (file != nullptr) static_cast<CNetSearch*>(user)->PostFile(*file);
}
