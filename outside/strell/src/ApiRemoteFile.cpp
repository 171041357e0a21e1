// The remote file calls of the media library: searches and whole-file downloads.
#include <cstring>

#include "FileDownload.h"
#include "HandleTable.h"
#include "RemoteSearch.h"
#include "strell.h"

namespace strell {
namespace {

// What a download handle stands for. FileDownload needs the file record, which is known only at
// the start call, so the callback is kept here until then. A null download means that no start has
// succeeded yet.
struct PendingDownload {
  int fileType = 0;
  STRELL_FileMsgCB callback = nullptr;
  void* user = nullptr;
  std::unique_ptr<FileDownload> download;
};

// Searches and downloads have separate tables, so a handle is looked up only among those of its
// own kind.
mediawire::HandleTable<RemoteSearch>& Searches() {
  static mediawire::HandleTable<RemoteSearch> table;
  return table;
}

mediawire::HandleTable<PendingDownload>& Downloads() {
  static mediawire::HandleTable<PendingDownload> table;
  return table;
}

// Like the helpers of the other API files, but with the table as an argument, because two tables
// share it.
template <typename T, typename Call>
int With(mediawire::HandleTable<T>& table, int handle, Call call) {
  auto item = table.Find(handle);
  return item ? call(*item) : STRELL_ERR;
}

int StartSearch(int handle, const SearchQuery& query) {
  return With(Searches(), handle, [&](RemoteSearch& s) { return s.Start(query) ? STRELL_OK : STRELL_ERR; });
}

}  // namespace
}  // namespace strell

using strell::PendingDownload;
using strell::RemoteSearch;
using strell::With;

// Clears the result before checking the device number, so a null or empty one leaves 0 behind.
// Location and file type go to the search unchecked.
STRELL_API int STRELL_SFOpenSrchFile(int* handle, const char* idno, int location, int fileType) {
  if (!handle) return STRELL_ERR;
  *handle = 0;
  if (!idno || !*idno) return STRELL_ERR;
  *handle = strell::Searches().Add(std::make_shared<RemoteSearch>(idno, location, fileType));
  return STRELL_OK;
}
STRELL_API int STRELL_SFSetSearchMsgCB(int handle, void* user, STRELL_FileMsgCB callback) {
  return With(strell::Searches(), handle, [&](RemoteSearch& s) { s.SetMessageCallback(callback, user); return 0; });
}
STRELL_API int STRELL_SFSetSearchFileCB(int handle, void* user, STRELL_SearchFileCB callback) {
  return With(strell::Searches(), handle, [&](RemoteSearch& s) { s.SetFileCallback(callback, user); return 0; });
}
STRELL_API int STRELL_SFStartSearchFile(int handle, int year, int month, int day, int recordType, int channel,
                                        int beginSecond, int endSecond, int alarmType) {
  // The list is positional and ends at alarmType; the members after it, which
  // STRELL_SFStartSearchFile1078 fills, keep SearchQuery's defaults.
  return strell::StartSearch(handle, {year, month, day, recordType, channel, beginSecond, endSecond, alarmType});
}
STRELL_API int STRELL_SFStartSearchFile1078(int handle, int year, int month, int day, int recordType, int channel,
                                            int beginSecond, int endSecond, unsigned alarmMaskLow,
                                            unsigned alarmMaskHigh, unsigned char resourceType,
                                            unsigned char streamType, unsigned char storageType, int alarmType) {
  // alarmType is the last parameter but goes before the alarm masks here, because the list must
  // follow the member order of SearchQuery.
  return strell::StartSearch(handle, {year, month, day, recordType, channel, beginSecond, endSecond, alarmType,
                                      alarmMaskLow, alarmMaskHigh, resourceType, streamType, storageType});
}
STRELL_API int STRELL_SFStopSearchFile(int handle) {
  return With(strell::Searches(), handle, [](RemoteSearch& s) { s.Stop(); return 0; });
}
// Takes the search out of the table before stopping it, so later calls with this handle fail while
// Stop still has a live object.
STRELL_API int STRELL_SFCloseSearchFile(int handle) {
  auto search = strell::Searches().Remove(handle);
  if (!search) return STRELL_ERR;
  search->Stop();
  return STRELL_OK;
}

STRELL_API int STRELL_DFOpenDownFile(int* handle, int fileType) {
  if (!handle) return STRELL_ERR;
  auto pending = std::make_shared<PendingDownload>();
  pending->fileType = fileType;
  *handle = strell::Downloads().Add(std::move(pending));
  return STRELL_OK;
}
// The callback is stored for a start still to come and also passed to a download that already
// exists, so it may be set before or after the start.
STRELL_API int STRELL_DFSetDFileMsgCB(int handle, void* user, STRELL_FileMsgCB callback) {
  return With(strell::Downloads(), handle, [&](PendingDownload& d) {
    d.callback = callback;
    d.user = user;
    if (d.download) d.download->SetMessageCallback(callback, user);
    return STRELL_OK;
  });
}
STRELL_API int STRELL_DFStartDownFile(int handle, const RecFileInfo* file, const char* localPath) {
  if (!file || !localPath) return STRELL_ERR;
  return With(strell::Downloads(), handle, [&](PendingDownload& d) {
    // One handle serves one successful start. Stopping does not clear the download, so another
    // file needs a new handle.
    if (d.download) return STRELL_ERR;
    auto download = std::make_unique<strell::FileDownload>(*file, file->channel, 0, 0);
    // Set before Start so that messages sent right at the beginning find the callback.
    download->SetMessageCallback(d.callback, d.user);
    // On failure the local download is destroyed and the handle stays as it was, so the caller may
    // try again with it.
    if (!download->Start(localPath)) return STRELL_ERR;
    d.download = std::move(download);
    return STRELL_OK;
  });
}
// Succeeds without effect when nothing was started; the stopped object stays in place for later
// calls.
STRELL_API int STRELL_DFStopDownFile(int handle) {
  return With(strell::Downloads(), handle, [](PendingDownload& d) {
    if (d.download) d.download->Stop();
    return STRELL_OK;
  });
}
// The entry may have no download yet, hence the check; a started one is stopped before the last
// reference held here goes.
STRELL_API int STRELL_DFCloseDownFile(int handle) {
  auto pending = strell::Downloads().Remove(handle);
  if (!pending) return STRELL_ERR;
  if (pending->download) pending->download->Stop();
  return STRELL_OK;
}
// Before a successful start there is nothing to measure, so the rate is 0 and the call still
// succeeds.
STRELL_API int STRELL_DFGetFlowRate(int handle, int* rate) {
  if (!rate) return STRELL_ERR;
  return With(strell::Downloads(), handle, [&](PendingDownload& d) {
    *rate = d.download ? d.download->KBytePerSecond() : 0;
    return STRELL_OK;
  });
}
