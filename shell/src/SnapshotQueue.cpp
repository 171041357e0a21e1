/*
 * Keeps snapshot requests in one process-wide list with no lock, so its functions belong on a
 * single thread. Requests are served in order of arrival, and one with shots left goes back to the
 * end.
 */
#include "SnapshotQueue.h"

#include <list>
#include <memory>

int g_bSnapshotByUser = 0;

namespace {

std::list<std::unique_ptr<SnapshotRequest>>& Queue() {
  static std::list<std::unique_ptr<SnapshotRequest>> queue;
  return queue;
}

}  // namespace

void AddSnapshotRequest(int devId, int channel, int count, int intervalSeconds) {
  AddSnapshotRequestAt(devId, channel, count, intervalSeconds, time(nullptr));
}

void AddSnapshotRequestAt(int devId, int channel, int count, int intervalSeconds, time_t due) {
  auto request = std::make_unique<SnapshotRequest>();
  request->nDevId = devId;
  request->nChannel = channel;
  request->nRemaining = count;
  request->nInterval = intervalSeconds;
  request->tDue = static_cast<int64_t>(due);
  Queue().push_back(std::move(request));
}

bool TakeDueSnapshot(time_t now, int* devId, int* channel) {
  auto& queue = Queue();
  // Just the front is examined: a due request behind one that is not due yet has to wait.
  if (queue.empty() || queue.front()->tDue > static_cast<int64_t>(now)) return false;
  std::unique_ptr<SnapshotRequest> request = std::move(queue.front());
  queue.pop_front();
  --request->nRemaining;
  // Counted from the previous due time, not from now: due 100, interval 10, taken at 107 gives
  // 110.
  request->tDue += request->nInterval;
  *devId = request->nDevId;
  *channel = request->nChannel;
  if (request->nRemaining > 0) queue.push_back(std::move(request));
  return true;
}

int GetSnapshotRequestCount() { return static_cast<int>(Queue().size()); }

void ClearSnapshotRequests() { Queue().clear(); }
