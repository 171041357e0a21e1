// Today's alarms of the vehicle selected last in the device tree, as the
// server lists them: a pop-up made hidden with the client area. One pane per
// process.
#pragma once

#include <atlstr.h>

#include "DlgPopupBase.h"
#include "XListCtrl.h"

class CDlgPaneVehicleAlarm : public CDlgPopupBase {
 public:
  enum { IDD = 469, IDC_LIST = 1612 };
  static constexpr int kTextBufferChars = 262;
  static constexpr int kDescriptionBufferChars = 260;

  explicit CDlgPaneVehicleAlarm(CWnd* pParent = nullptr);
  ~CDlgPaneVehicleAlarm() override;
  CDlgPaneVehicleAlarm(const CDlgPaneVehicleAlarm&) = delete;
  CDlgPaneVehicleAlarm& operator=(const CDlgPaneVehicleAlarm&) = delete;

  // The pane, or null while there is none.
  static CDlgPaneVehicleAlarm* GetInstance();

  void ClearList();
  // Adds the alarm as row *row and advances *row, unless the alarm plug-in
  // that serves the type gives it no text.
  void AddAlarmItem(int* row, const CString& devIdno, const CString& timeText, int alarmType);
  CXListCtrl& GetList() { return m_list; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnSizeClient(UINT nType, int cx, int cy) override;

 private:
  void InitList();
  static CString AlarmText(const CString& devIdno, int alarmType);

  CXListCtrl m_list;
};
