// Pending remote snapshots, taken one at a time by the main window's snapshot
// timer; each request comes round again after its interval until its count
// is used up. UI thread only.
#pragma once

#include <cstdint>
#include <ctime>

struct SnapshotRequest {
  int32_t nDevId;
  int32_t nChannel;
  int32_t nRemaining;
  int32_t nInterval;
  int64_t tDue;
};
static_assert(sizeof(SnapshotRequest) == 24);

// Set by a user command just before it asks for a snapshot.
extern int g_bSnapshotByUser;

void AddSnapshotRequest(int devId, int channel, int count, int intervalSeconds);
// The same with its first picture due at `due` (seconds since 1970).
void AddSnapshotRequestAt(int devId, int channel, int count, int intervalSeconds, time_t due);
// The first request when it is due at `now`: its device and channel, and the
// request goes to the back of the queue (or away when used up).
bool TakeDueSnapshot(time_t now, int* devId, int* channel);
int GetSnapshotRequestCount();
void ClearSnapshotRequests();
