// The traffic window of one device: today's and this month's use, what is
// left of the monthly quota, and the monitoring settings, read from and sent
// to the platform.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "NetFlowParam.h"

class CDevBase;

class CDlgDev3gConfig : public CDlgPopupBase {
 public:
  enum { IDD = 237 };
  enum { IDC_DAY_USED = 1000, IDC_MONTH_USED = 1001, IDC_MONTH_LEFT = 1002, IDC_DAYS_LEFT = 1004 };
  enum { IDC_MONTH_LIMIT = 1005, IDC_DAY_LIMIT = 1006, IDC_BILLING_DAY = 1007 };
  enum { IDC_DAY_PERCENT = 1008, IDC_MONTH_PERCENT = 1009, IDC_MONITOR = 1281, IDC_STATUS = 1282 };
  enum { IDC_DAY_REMIND = 1403, IDC_MONTH_REMIND = 1404, IDC_ADJUST = 1015, IDC_CLEAR = 1014, IDC_REFRESH = 3 };
  // One message per kind of request, in step with the handles m_hRead, m_hSet and m_hClear.
  enum { WM_READ_REPLY = 9473, WM_SET_REPLY = 9474, WM_CLEAR_REPLY = 9475 };
  explicit CDlgDev3gConfig(CWnd* pParent = nullptr);
  ~CDlgDev3gConfig() override;

  // The pointer is stored as it is and stays null until this call; the device must outlive its use
  // here.
  void SetDevice(CDevBase* device) { m_pDevice = device; }
  const NetFlowParam& GetParam() const { return m_param; }
  // Days to the billing day counted from `today` of a month of `daysInMonth`.
  static int DaysToBillingDay(int today, int billingDay, int daysInMonth);
  // The year is needed for February, which has 29 days in 2024 but 28 in 2023.
  static int DaysInMonth(int year, int month);

  afx_msg void OnRefresh();
  afx_msg void OnClear();
  afx_msg void OnAdjust();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnDestroy();
  afx_msg void OnMonitorChange();
  afx_msg LRESULT OnReadReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnClearReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnReadCB(void* message, void* user);
  static void OnSetCB(void* message, void* user);
  static void OnClearCB(void* message, void* user);
  static void PostReply(void* user, UINT code, void* message);
  void StartRead();
  void EnableSettings(BOOL enable);
  void ApplyMonitorState();
  bool ValidateSettings();
  void SetStatus(int textId, int result = 0);
  // Takes the handle by reference, so one function can serve all three requests and change the
  // member itself.
  static void ReleaseRequest(void*& request);

  CDevBase* m_pDevice = nullptr;
  // A raw handle can be posted to from any thread, whereas MFC ties its CWnd objects to the handle
  // map of one thread.
  HWND m_hNotify = nullptr;
  // Separate handles let a read, a set and a clear be tracked independently of each other; each
  // starts as null, meaning no request.
  void* m_hRead = nullptr;
  void* m_hSet = nullptr;
  void* m_hClear = nullptr;
  // The braces zero the structure, so GetParam gives defined values even before the first read.
  NetFlowParam m_param{};
  // Kept as text, not numbers, so a field can also hold an empty or malformed entry until it is
  // checked.
  CString m_strDayUsed, m_strMonthUsed, m_strMonthLeft, m_strDaysLeft;
  CString m_strMonthLimit, m_strDayLimit, m_strBillingDay, m_strDayPercent, m_strMonthPercent;
  CComboBox m_cmbMonitor;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnRefresh;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnAdjust;
  CCxTextButton m_btnClear;
};
