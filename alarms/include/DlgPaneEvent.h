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

 protected:
  void DrawBk(CDC* pDC) override;
  // UI thread: refreshes the vehicle's rows.
  virtual void UpdateVehicle(CVehicleBase* vehicle) {}

 private:
  class UpdateTask;

  CMutexLock m_Lock;
  std::deque<_tagEventInfo*> m_lstRows;
};
