// The WiFi download tasks the platform keeps for one vehicle, listed twenty
// to a page by time range, state and label; tasks are added (also for more
// vehicles at once) and deleted.
#pragma once

#include <afxcmn.h>

#include <memory>
#include <vector>

#include "ATLComTime.h"
#include "CxTextButton.h"
#include "DateTimeCtrl.h"
#include "DlgPopupBase.h"
#include "DloadTaskRecord.h"

class CVehicleBase;

enum : UINT {
  WM_DLOAD_TASK_ADD_REPLY = 5121,
  WM_DLOAD_TASK_DEL_REPLY = 5122,
  WM_DLOAD_TASK_COUNT = 5123,
  WM_DLOAD_TASK_QUERY_MSG = 5124,
  WM_DLOAD_TASK_RECORD = 13312,
};

class CDlgTaskQuery : public CDlgPopupBase {
 public:
  enum {
    IDD = 424, IDC_BEGIN = 1222, IDC_END = 1223, IDC_STATE = 1571, IDC_LABEL = 1000, IDC_QUERY = 1226,
    IDC_ADD = 1004, IDC_DELETE = 1005, IDC_PREVIOUS = 1014, IDC_NEXT = 1217, IDC_TASKS = 1257
  };
  enum { kMaxLabel = 128, kMaxLabelBytes = 259 };

  // For the vehicle whose main device has this id (the tree's vehicle node).
  CDlgTaskQuery(int devId, CWnd* pParent = nullptr);
  ~CDlgTaskQuery() override;

  void OnQuery();
  void OnPreviousPage();
  void OnNextPage();
  void OnAdd();
  void OnDelete();
  // Sends `record`, and a copy for each of `others` but the first with the
  // record's IDNO.
  void SendTasks(const DloadTaskRecord& record, std::vector<CVehicleBase*> others);
  // The record texts of the list's columns.
  static CString RecordTypeText(int type);
  static CString StateText(int state);

  CListCtrl& GetTaskList() { return m_lstTasks; }
  int GetPage() const { return m_nPage; }
  int GetLastPage() const { return m_nLastPage; }
  int GetTotal() const { return m_nTotal; }
  bool IsBusy() const { return m_bBusy; }
  int GetAddCount() const { return m_nAddCount; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnRecord(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCount(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void CALLBACK QueryMsgCB(int code, int parameter, void* user);
  static void CALLBACK QueryCountCB(int count, void* user);
  static void CALLBACK QueryDataCB(const void* record, void* user);
  static void AddReplyCB(int code, intptr_t parameter, void* user);
  static void DeleteReplyCB(int code, intptr_t parameter, void* user);

  void RunPageQuery();
  void CloseQuery();
  void EnableControls(BOOL enable);
  void UpdatePageButtons();
  void AddRow(int row, DloadTaskRecord* record);
  void ClearRows();
  void ReleaseRequest(void** request);

  int m_nDevId;
  COleDateTime m_Begin;
  COleDateTime m_End;
  int m_nPage = 0;
  int m_nLastPage = 0;
  int m_nTotal = 0;
  int m_nReceived = 0;
  int m_nRowNumber = 0;
  bool m_bBusy = false;
  void* m_hQuery = nullptr;
  void* m_hAdd = nullptr;
  void* m_hDelete = nullptr;
  int m_nAddCount = 0;
  DloadTaskRecord m_LastAdded{};
  int m_nDeleteRow = -1;
  CDateTimeCtrl m_dtBegin;
  CDateTimeCtrl m_dtEnd;
  CComboBox m_cbState;
  CListCtrl m_lstTasks;
  std::vector<std::unique_ptr<CCxTextButton>> m_Buttons;
};
