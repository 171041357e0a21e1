// Stops a track query on a worker thread: the library's stop waits for its
// network thread, which the UI thread must not do. A query object that wants
// its handle closed or searching again before the stop has run hands the
// handle over, and the task closes it after stopping.
#pragma once

#include <memory>
#include <mutex>

#include "ITask.h"

struct TrackStopState {
  std::mutex mutex;
  bool stopped = false;
  bool closeAfterStop = false;

  // True when the stop is still to come and will close the handle.
  bool HandOver();
};

class CTrackStopTask : public ITask {
 public:
  CTrackStopTask(void* track, std::shared_ptr<TrackStopState> state) : m_hTrack(track), m_pState(std::move(state)) {}
  void Run() override;

 private:
  void* m_hTrack;
  std::shared_ptr<TrackStopState> m_pState;
};
