// The FTP upload tasks the platform holds for one device, or for every
// device, in a time range: queried again every 15 seconds while a query
// runs; tasks are added, deleted, paused, continued, cancelled and run.
// Modeless and reused by its opener.
#pragma once

#include <afxcmn.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ATLComTime.h"
#include "CxTextButton.h"
#include "DateTimeCtrl.h"
#include "DlgPopupBase.h"

class CDlgDevList;
class CDlgFtpTaskAdd;
struct FtpTaskRecord1078;

// These values follow directly on WM_FTP_TASK_ADD_REPLY (13568) of the add window, so a new
// message needs a number outside 13568 to 13572.
enum : UINT {
  WM_FTP_TASK_LIST = 13569,
  WM_FTP_TASK_QUERY_FAILED = 13570,
  WM_FTP_TASK_DELETE_FAILED = 13571,
  WM_FTP_TASK_UPDATE_FAILED = 13572,
};

class CDlgFtpTaskSetUp : public CDlgPopupBase {
 public:
  // Control ids are unique only within one dialog template: 1587, 1588 and 1663 to 1666 name other
  // controls in CDlgFtpTaskAdd, so qualify them with the class.
  enum {
    IDD = 484, IDC_BEGIN_DATE = 1673, IDC_BEGIN_TIME = 1675, IDC_END_DATE = 1676, IDC_END_TIME = 1677,
    IDC_CHOOSE = 1015, IDC_VEHICLE = 1678, IDC_ALL_DEVICES = 1587, IDC_QUERY = 1016, IDC_STOP_QUERY = 1017,
    IDC_ADD = 1662, IDC_DELETE = 1089, IDC_TASKS = 1674, IDC_SELECT_ALL = 1588, IDC_PAUSE = 1663,
    IDC_CONTINUE = 1664, IDC_CANCEL_TASK = 1665, IDC_RUN = 1666
  };
  enum { kRefreshTimer = 1, kRefreshMs = 15000 };
  // Pause is 0, so a zero operation is a real command and cannot stand for "none". OnChangeState
  // takes a plain uint8_t, so the compiler does not reject other values.
  enum Operation : uint8_t { kPause = 0, kContinue = 1, kCancel = 2, kRun = 3 };

  explicit CDlgFtpTaskSetUp(CWnd* pParent = nullptr);
  ~CDlgFtpTaskSetUp() override;

  // The query record: every device when `idno` is null.
  static std::vector<uint8_t> BuildQuery(const COleDateTime& beginDate, const COleDateTime& beginTime,
                                         const COleDateTime& endDate, const COleDateTime& endTime,
                                         const char* idno);
  // The deletion or state-change record of `ids`.
  static std::vector<uint8_t> BuildControl(uint8_t operation, const std::vector<int32_t>& ids);
  static CString StateText(uint8_t state);
  static CString NetworkText(uint8_t bits);

  void OnQuery();
  void OnStopQuery();
  void OnAdd();
  void OnDelete();
  void OnChangeState(uint8_t operation);
  void OnChooseDevice();
  bool IsQuerying() const { return m_bQuerying; }
  CListCtrl& GetTaskList() { return m_lstTasks; }
  // Null until the editor has been created; the window keeps ownership.
  CDlgFtpTaskAdd* GetEditor() const { return m_pEditor.get(); }
  CDlgDevList* GetDevicePicker() const { return m_pDevList.get(); }
  const CString& GetChosenIdno() const { return m_strIdno; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Empty so that the Enter key does not end the dialog, as the MFC default would.
  void OnOK() override {}
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnDeviceChosen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTaskList(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateFailed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Static functions have no window of their own, so the context has to come through `user`.
  static void OnQueryCallback(int code, intptr_t parameter, void* user);
  static void OnDeleteCallback(int code, intptr_t parameter, void* user);
  static void OnUpdateCallback(int code, intptr_t parameter, void* user);
  void AddTaskRow(const FtpTaskRecord1078& record);
  bool CollectTickedIds(std::vector<int32_t>* ids);
  void ReadPickers();
  void OnSelectAll();
  void ClearRows();

  int m_nVehicleId = 0;
  // An empty CString still converts to a non-null pointer, so a query for every device needs an
  // explicit null in BuildQuery.
  CString m_strIdno;
  // Date and time stay separate values, matching the four pickers and the four arguments of
  // BuildQuery.
  COleDateTime m_BeginDate;
  COleDateTime m_BeginTime;
  COleDateTime m_EndDate;
  COleDateTime m_EndTime;
  int m_nRows = 0;
  bool m_bQuerying = false;
  // Query, deletion and state change each have their own buffer and handle, so one does not
  // overwrite another's record. As members, the bytes outlive the method that fills them.
  std::vector<uint8_t> m_Query;
  std::vector<uint8_t> m_Delete;
  std::vector<uint8_t> m_Update;
  void* m_hQuery = nullptr;
  void* m_hDelete = nullptr;
  void* m_hUpdate = nullptr;
  CListCtrl m_lstTasks;
  CDateTimeCtrl m_dtBeginDate;
  CDateTimeCtrl m_dtBeginTime;
  CDateTimeCtrl m_dtEndDate;
  CDateTimeCtrl m_dtEndTime;
  // Held by pointer because MFC window objects cannot be copied and must keep their address while
  // attached to a control.
  std::vector<std::unique_ptr<CCxTextButton>> m_Buttons;
  // CDlgFtpTaskAdd and CDlgDevList are only forward-declared here, so the destructor must be
  // defined where both types are complete.
  std::unique_ptr<CDlgFtpTaskAdd> m_pEditor;
  std::unique_ptr<CDlgDevList> m_pDevList;
};
