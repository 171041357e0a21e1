// The snapshot calls of the media library.
#include <algorithm>

#include "HandleTable.h"
#include "SnapshotSession.h"
#include "strell.h"

namespace strell {
namespace {

constexpr int kMaxSeries = 16;

mediawire::HandleTable<SnapshotSession>& Snapshots() {
  static mediawire::HandleTable<SnapshotSession> table;
  return table;
}

int Open(int* handle, const char* idno, int channel, int count, bool series) {
  if (!handle) return STRELL_ERR;
  *handle = 0;
  if (!idno || channel < 0) return STRELL_ERR;
  *handle = Snapshots().Add(std::make_shared<SnapshotSession>(idno, channel, count, series));
  return STRELL_OK;
}

template <typename Call>
int With(int handle, Call call) {
  auto session = Snapshots().Find(handle);
  return session ? call(*session) : STRELL_ERR;
}

int Close(int handle) {
  auto session = Snapshots().Remove(handle);
  if (!session) return STRELL_ERR;
  session->Stop();
  return STRELL_OK;
}

}  // namespace
}  // namespace strell

using strell::SnapshotSession;
using strell::With;

STRELL_API int STRELL_SNOpenSnapshot(int* handle, const char* devIdno, int channel) {
  return strell::Open(handle, devIdno, channel, 1, false);
}
STRELL_API int STRELL_SNSetSnapMsgCB(int handle, void* user, STRELL_SnapMsgCB callback) {
  return With(handle, [&](SnapshotSession& s) { s.SetMessageCallback(callback, user); return STRELL_OK; });
}
STRELL_API int STRELL_SNSetSnapDataCB(int handle, void* user, STRELL_SnapDataCB callback) {
  return With(handle, [&](SnapshotSession& s) { s.SetDataCallback(callback, user); return STRELL_OK; });
}
STRELL_API int STRELL_SNStartSnapshot(int handle) {
  return With(handle, [](SnapshotSession& s) { return s.Start() ? STRELL_OK : STRELL_ERR; });
}
STRELL_API int STRELL_SNStopSnapshot(int handle) {
  return With(handle, [](SnapshotSession& s) { s.Stop(); return STRELL_OK; });
}
STRELL_API int STRELL_SNCloseSnapshot(int handle) { return strell::Close(handle); }

STRELL_API int STRELL_SNOpenSnapshotMultiple(int* handle, const char* devIdno, int channel, int startTime,
                                             int stopTime, int interval, int) {
  if (interval <= 0 || stopTime < startTime) {
    if (handle) *handle = 0;
    return STRELL_ERR;
  }
  const int count = std::min(strell::kMaxSeries, (stopTime - startTime) / interval + 1);
  return strell::Open(handle, devIdno, channel, count, true);
}
STRELL_API int STRELL_SNSetSnapMultipleMsgCB(int handle, void* user, STRELL_SnapMsgCB callback) {
  return STRELL_SNSetSnapMsgCB(handle, user, callback);
}
STRELL_API int STRELL_SNSetSnapMultipleDataCB(int handle, void* user, STRELL_SnapDataCB callback) {
  return STRELL_SNSetSnapDataCB(handle, user, callback);
}
STRELL_API int STRELL_SNStartSnapshotMultiple(int handle) { return STRELL_SNStartSnapshot(handle); }
STRELL_API int STRELL_SNStopSnapshotMultiple(int handle) { return STRELL_SNStopSnapshot(handle); }
STRELL_API int STRELL_SNCloseSnapshotMultiple(int handle) { return strell::Close(handle); }
