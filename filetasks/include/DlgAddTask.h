// Edits one new WiFi download task for a vehicle: time range, record type,
// label and remark; the task can be copied to further vehicles chosen in the
// configuration device picker.
#pragma once

#include <afxcmn.h>

#include <vector>

#include "ATLComTime.h"
#include "CxLongTextButton.h"
#include "CxTextButton.h"
#include "DateTimeCtrl.h"
#include "DlgPopupBase.h"
#include "DloadTaskRecord.h"

class CVehicleBase;

class CDlgAddTask : public CDlgPopupBase {
 public:
  enum {
    IDD = 425, IDC_LABEL = 1000, IDC_REMARK = 1003, IDC_BEGIN_DATE = 1224, IDC_BEGIN_TIME = 1222,
    IDC_END_DATE = 1225, IDC_END_TIME = 1223, IDC_RECORD_TYPE = 1574, IDC_CHANNEL = 1576, IDC_ALARMS = 1232,
    IDC_ALARMS_LABEL = 1370, IDC_SAVE = 1199, IDC_CLOSE = 1554, IDC_CHOOSE = 1590
  };
  enum { kMaxText = 128, kMaxTextBytes = 255 };

  // For the vehicle whose main device has this id.
  CDlgAddTask(int devId, CWnd* pParent = nullptr);

  // Checks the times and fills the record; ends with OK when they fit.
  void OnSave();
  void OnChooseDevices();

  const DloadTaskRecord& GetRecord() const { return m_Record; }
  std::vector<CVehicleBase*>& GetChosenVehicles() { return m_vecVehicles; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 private:
  void FillLists(CVehicleBase* vehicle);

  int m_nDevId;
  CDateTimeCtrl m_dtBeginDate;
  CDateTimeCtrl m_dtBeginTime;
  CDateTimeCtrl m_dtEndDate;
  CDateTimeCtrl m_dtEndTime;
  CComboBox m_cbRecordType;
  CComboBox m_cbChannel;
  CListCtrl m_lstAlarms;
  CCxTextButton m_btnSave;
  CCxTextButton m_btnClose;
  CCxLongTextButton m_btnChoose;
  std::vector<CVehicleBase*> m_vecVehicles;
  DloadTaskRecord m_Record{};
};
