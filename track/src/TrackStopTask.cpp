/*
 * Stops a track query on a worker and settles under one mutex who closes its handle: the task if
 * HandOver came before the stop finished, otherwise the caller.
 */
#include "TrackStopTask.h"

#include "wirox.h"

bool TrackStopState::HandOver() {
  std::lock_guard<std::mutex> lock(mutex);
  if (stopped) return false;
  closeAfterStop = true;
  return true;
}

void CTrackStopTask::Run() {
  WIROX_VTStopVehiTrack(m_hTrack);
  bool close = false;
  {
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    m_pState->stopped = true;
    close = m_pState->closeAfterStop;
  }
  if (close) WIROX_VTCloseVehiTrack(m_hTrack);
}
