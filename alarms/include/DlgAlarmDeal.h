// The alarm handling window: a queue of alarms waiting for the operator,
// one shown at a time, each confirmed to the platform's web server. The
// confirmation's HTTP requests run on a worker thread; the window keeps its
// buttons disabled until the answer is posted back.
#pragma once

#include <atlstr.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "GpsRecords.h"
#include "xVirtualAlarmData.h"

struct AlarmConfirmInfo;

// Private messages of the window.
enum : UINT {
  WM_ALARM_CONFIRM_NOTIFY = 13315,  // wParam: an AlarmConfirmInfo the window frees
  WM_ALARM_DEAL_CONFIRMED = 13316,  // wParam: the worker's AlarmDealOutcome, freed by the window
};

struct AlarmDealOutcome;

class CDlgAlarmDeal : public CDlgPopupBase {
 public:
  enum { IDD = 455 };
  enum {
    IDC_DETAIL = 1000,
    IDC_POSITION = 1055,
    IDC_PREV = 1082,
    IDC_NEXT = 1217,
    IDC_CONFIRM = 1231,
    IDC_SLOT4 = 1007,
    IDC_SLOT5 = 1111,
    IDC_FRAME = 1580,
  };
  // Handling flags of the alarm record.
  enum : uint8_t { FLAG_HANDLED = 1, FLAG_CONFIRMED_BY_PUSH = 2 };

  explicit CDlgAlarmDeal(CWnd* pParent = nullptr);
  ~CDlgAlarmDeal() override;

  // The process-wide alarm-type maps (client type to terminal alarm bit and
  // back); without them every type is sent as -1 and no push matches by type.
  static void SetAlarmTypeMaps(const std::map<int, int>* typeToBit, const std::map<int, int>* bitToType);
  // Time-outs of the confirmation requests in milliseconds.
  void SetHttpTimeouts(int connectMs, int receiveMs);

  // UI thread: queues a pooled copy of the row and shows the current entry.
  void AddAlarm(const xVirtualAlarmData& row);
  // Queues the row as AddAlarm does and shows its entry (the queued one of
  // its type and device when that one is as new or newer).
  void ShowAlarm(const xVirtualAlarmData& row);
  void ShowCurrentAlarm();
  void SelectAlarm(int index);

  int GetCount() const { return static_cast<int>(m_lstQueue.size()); }
  int GetCurrentIndex() const { return m_nCurrent; }
  // Entry n from the front (the newest), or null.
  const xVirtualAlarmData* GetEntry(int n) const;
  CString GetDetailText() const { return m_strDetail; }
  bool IsConfirming() const { return m_worker.joinable(); }

  // Synchronous GET of path from the web server at `address` and port; the
  // address is a host, plain HTTP, or names its scheme ("http://host",
  // "https://host"). The body, empty on any failure and on an answer whose
  // status is not a success.
  static std::string HttpGetText(const CString& host, int port, const std::string& path, int connectMs,
                                 int receiveMs);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The message tip, and the password prompt (false when cancelled).
  virtual int ShowTip(const CString& text);
  virtual bool AskPassword(CString& password);

  afx_msg void OnBtnPrev();
  afx_msg void OnBtnNext();
  afx_msg void OnBnClickedBtnConfirm();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnAlarmConfirmNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnConfirmed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Queued rows come from the alarm row pool and go back to it.
  struct PoolReturn {
    void operator()(xVirtualAlarmData* row) const;
  };
  struct Entry {
    uint64_t serial;
    std::unique_ptr<xVirtualAlarmData, PoolReturn> row;
  };
  using Queue = std::list<Entry>;

  void InitTexts();
  void LayOutButtons();
  void UpdateButtons();
  void EnableButtons(BOOL enable);
  void RemoveEntry(Queue::iterator entry);
  void FollowShownEntry(uint64_t shown, bool replaced);
  Queue::iterator EntryAt(int index);
  Queue::iterator FindBySerial(uint64_t serial);
  Queue::iterator FindAlarmByTypeIdnoTime(int type, const char* idno, const char* alarmTime);
  bool CheckPassword();
  std::string PrimaryPath(const xVirtualAlarmData& row) const;
  std::string FallbackPath(const xVirtualAlarmData& row) const;
  bool ApplyPrimaryReply(xVirtualAlarmData& row, const std::string& body);
  bool ApplyFallbackReply(xVirtualAlarmData& row, const std::string& body);
  void RaiseHandledAlarm(const xVirtualAlarmData& row);
  // The event pane's rows of the alarm show it handled.
  static void MarkListedAlarm(const _GPSVehicleAlarm& alarm);
  void JoinWorker();

  Queue m_lstQueue;
  int m_nCurrent = 0;
  uint64_t m_nextSerial = 1;
  CString m_strDetail;
  CString m_strPosition;
  int m_nConnectTimeoutMs = 10000;
  int m_nReceiveTimeoutMs = 15000;
  std::thread m_worker;
  CCxTextButton m_btnPrev;
  CCxTextButton m_btnNext;
  CCxTextButton m_btnConfirm;
  CCxTextButton m_btnSlot4;
  CCxTextButton m_btnSlot5;
};
