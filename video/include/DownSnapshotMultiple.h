// A timed series of pictures of one channel, each into a temporary file of its
// own. When a picture begins, the one before it is sent to the notify window
// as (5, its path); the series' end is (3, 0) with the last picture as the
// file path.
#pragma once

#include "DownSnapshot.h"

class CDownSnapshotMultiple : public CDownSnapshot {
 public:
  CDownSnapshotMultiple() = default;
  ~CDownSnapshotMultiple() override { CDownSnapshotMultiple::Stop(); }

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

  BOOL Start() override;
  BOOL Stop() override;
  CString GetTitle() const override;
  void DoRealMsgCB(int code) override;

 private:
  void BeginPicture();

  int m_nUploadMode = 0;
  int m_nStartTime = 0;
  int m_nStopTime = 60000;
  int m_nInterval = 10000;
};
