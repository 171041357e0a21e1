// The event pane's system-event list and its vehicle refresh queue. Rows are
// pooled records; the newest row is first and at most 512 are kept.
#pragma once

#include <windows.h>
#include <atlstr.h>

#include <deque>

#include "DlgSkinPane.h"
#include "MutexLock.h"
#include "ObjPool.h"

class CVehicleBase;
struct SnapshotPictureInfo;

struct _tagEventInfo {
  SYSTEMTIME Time;
  int nType;
  CString strText;
  int nAlarm;
};

class CDlgPaneEvent : public CDlgSkinPane {
 public:
  enum { IDD = 173 };
  static constexpr int kMaxRows = 512;

  explicit CDlgPaneEvent(CWnd* pParent = nullptr);
  ~CDlgPaneEvent() override;
  CDlgPaneEvent(const CDlgPaneEvent&) = delete;
  CDlgPaneEvent& operator=(const CDlgPaneEvent&) = delete;

  // The pane, or null while there is none.
  static CDlgPaneEvent* GetInstance();
  // Free event records; a writer takes one under the pool's lock.
  static CObjPool<_tagEventInfo>& EventPool();

  // UI thread: the record becomes the first row; rows past the limit go back
  // to the pool.
  void AddEventInfo(_tagEventInfo* info);
  int GetRowCount();
  // A copy of row n (0 is the newest).
  _tagEventInfo GetRow(int n);

  // Any thread: queues one refresh of a monitored vehicle on the UI thread,
  // unless one is already pending.
  static void PostUpdateVehicle(CVehicleBase* vehicle);

  // The snapshot list: the pictures, newest first; the pane owns them.
  int GetSnapshotCount() const { return static_cast<int>(m_lstSnapshots.size()); }
  const SnapshotPictureInfo* GetSnapshot(int n) const;
  // The device-data rows: transparent-data and device notice records, newest
  // first; the pane owns them and empties the list when it is full.
  static constexpr int kMaxDevDataRows = 512;
  void ShowDevTran(char* record);
  void ShowDevNotice(char* record);
  int GetDevDataCount() const { return static_cast<int>(m_lstDevData.size()); }

 protected:
  void DrawBk(CDC* pDC) override;
  // UI thread: refreshes the vehicle's rows.
  virtual void UpdateVehicle(CVehicleBase* vehicle) {}
  afx_msg LRESULT OnSnapshotState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSnapshotPicture(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  class UpdateTask;

  CMutexLock m_Lock;
  std::deque<_tagEventInfo*> m_lstRows;
  std::deque<SnapshotPictureInfo*> m_lstSnapshots;
  std::deque<char*> m_lstDevData;
  void AddDevDataRow(char* record);
};
