// CPVPolling: the player that rotates a preview cell through the online
// channels of a channel group. Its own thread decides when to move on: it
// closes the channel shown so far, hands the opening of the next one to the
// window thread as a main-thread task, and shows it for the group's interval.
// The window thread may be waiting for the polling thread (a stop), so the
// thread only posts the open to the player's message window, which queues the
// task; it never waits for the window thread.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "ChannelGroup.h"
#include "PVPlay.h"
#include "ThreadBase.h"

class CPVPolling : public CPVPlay {
 public:
  static constexpr int kDefaultDwell = 10;
  static constexpr UINT kPollingCommand = 32823;
  static constexpr UINT kSnapshotCommand = 32820;

  CPVPolling();
  ~CPVPolling() override;

  int StopPlay() override;
  void AddMenuItems(CMenu* menu, int* position) override;
  int GetChannel(int* devId, int* channel) override;
  int CaptureBMP(const wchar_t* path) override;

  // 0 when the group does not exist; otherwise the group's online channels
  // are polled and 1 is returned.
  int StartGroupPolling(const wchar_t* groupName);
  // 0 when already polling or without a group name.
  int StartPolling();
  // 0 when not polling; returns once the thread has ended and the last
  // channel is closed.
  int StopPolling();
  // Edits of the running list, only when this player polls that group.
  void AddChannel(const DevChannel& channel, const wchar_t* groupName);
  void RemoveChannelAt(int index, const wchar_t* groupName);
  // The position of the pair in the running list, or -1.
  int FindChannel(const DevChannel& channel);
  bool IsPollingGroup(const wchar_t* groupName);
  // The polled group is no longer known or holds no channel.
  bool IsGroupGone();
  int IsPolling();
  CString GetGroupName();
  std::vector<DevChannel> GetChannels();
  int GetDwell() const { return m_nDwell; }

 private:
  class OpenTask;
  static constexpr UINT WM_POLLING_OPEN = WM_USER + 0x2D1;
  static LRESULT CALLBACK NotifyProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static unsigned PollingProcess(void* user);
  // Polling thread: hands the pair to the window thread.
  void PostOpen(const DevChannel& channel);
  // Window thread: queues the opens posted so far as main-thread tasks.
  void QueuePostedOpens();
  void RunPasses();
  // One pass: the next pair, or false with the list empty.
  bool TakeNextChannel(DevChannel* next);
  void ShowGroupTitleOnce();
  // Waits the dwell in 100 ms steps; false when stopped meanwhile.
  bool WaitDwell();
  bool IsStopping(DWORD milliseconds);
  // Window thread: opens the pair unless a decoder is still open.
  void OpenStep(int devId, int channel);
  void EndThread();

  CMutexLock m_listLock;
  std::vector<DevChannel> m_channels;
  DevChannel m_current;
  int m_nDwell = kDefaultDwell;
  CThreadBase m_thread;
  int m_bPolling = 0;
  CString m_strGroupName;
  HANDLE m_hStopped = nullptr;
  CMutexLock m_nameLock;
  int m_nNextPos = 0;
  int m_bSkip = 0;
  int m_bTitleShown = 0;
  // Each start is a new run; a task queued by an earlier run opens nothing.
  std::atomic<unsigned> m_nRun{0};
  HWND m_hNotify = nullptr;
  // Opens posted and not yet queued; guarded by m_listLock.
  std::vector<OpenTask*> m_postedOpens;
  // Expires with the player, for the tasks still queued.
  std::shared_ptr<int> m_alive;
};
