// A series of pictures of one channel, one per interval: each picture goes to
// a temporary file of its own. Every picture but the last is reported as
// ready with its path; the last one, kept as the target file, ends the series.
#pragma once

#include <deque>
#include <string>

#include "DownSnapshot.h"

class CDownSnapshotMultiple : public CDownSnapshot {
 public:
  CDownSnapshotMultiple() = default;
  // Stops the media library before the paths go.
  ~CDownSnapshotMultiple() override { Stop(); }

  // Milliseconds.
  void SetTimes(int startTime, int stopTime, int interval) {
    m_nStartTime = startTime;
    m_nStopTime = stopTime;
    m_nInterval = interval;
  }
  void SetUploadMode(int mode) { m_nUploadMode = mode; }
  int GetStartTime() const { return m_nStartTime; }
  int GetStopTime() const { return m_nStopTime; }
  int GetInterval() const { return m_nInterval; }
  int GetUploadMode() const { return m_nUploadMode; }

 protected:
  void OnMessage(int code) override;
  UINT ResultMessage() const override { return WM_SNAPSHOT_MULTIPLE_RESULT; }
  int Open() override;

 private:
  // Media library thread.
  bool FinishPicture();
  void BeginPicture();

  int m_nStartTime = 0;
  int m_nStopTime = 60000;
  int m_nInterval = 10000;
  int m_nUploadMode = 0;
  // Paths of the pictures reported as ready: they outlive the posts that
  // carry them, as the object outlives its result messages.
  std::deque<std::wstring> m_lstReady;
};
