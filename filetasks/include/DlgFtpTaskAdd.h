// Composes one JT/T 1078 FTP upload task for a device and adds it on the
// platform. Modeless and reused: "保存" sends and hides it; an opener may
// preset the public values and call UpdateControls before showing it.
#pragma once

#include <afxcmn.h>

#include <cstdint>
#include <memory>

#include "ATLComTime.h"
#include "CxTextButton.h"
#include "DateTimeCtrl.h"
#include "DlgPopupBase.h"
#include "FtpTaskRecord1078.h"

class CDlgFtpTaskAlarmType;

enum : UINT { WM_FTP_TASK_ADD_REPLY = 13568 };

class CDlgFtpTaskAdd : public CDlgPopupBase {
 public:
  enum {
    IDD = 479, IDC_BEGIN_DATE = 1222, IDC_END_DATE = 1223, IDC_BEGIN_TIME = 1325, IDC_END_TIME = 1324,
    IDC_CHANNEL = 1663, IDC_ALARM_TEXT = 1664, IDC_TYPE = 1665, IDC_STREAM = 1666, IDC_STORAGE = 1667,
    IDC_WIFI = 1587, IDC_LAN = 1588, IDC_MOBILE = 1589, IDC_SAVE = 1660, IDC_ALARMS = 1668
  };
  enum { kMaxIdno = 39, kChannels = 32 };

  explicit CDlgFtpTaskAdd(CWnd* pParent = nullptr);
  ~CDlgFtpTaskAdd() override;

  void UpdateControls();
  void OnSave();
  void OnChooseAlarms();
  CDlgFtpTaskAlarmType* GetAlarmChooser() const { return m_pAlarmType.get(); }
  const FtpTaskRecord1078& GetRecord() const { return m_Record; }
  // The reply code of the last add request; 0 while it is unanswered.
  int GetReplyCode() const { return m_nReplyCode; }

  CString m_strIdno;
  COleDateTime m_BeginDate;
  COleDateTime m_EndDate;
  COleDateTime m_BeginTime;
  COleDateTime m_EndTime;
  int m_nChannel = 0;
  int m_nType = 0;
  int m_nStream = 0;
  int m_nStorage = 0;
  CString m_strAlarmText;
  uint64_t m_uAlarmMask = 0;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  afx_msg void OnDestroy();
  afx_msg LRESULT OnAlarmMask(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnAddCallback(int code, intptr_t parameter, void* user);
  void FillLists();
  void ReadControls();
  void ReleaseRequest();

  CComboBox m_cbChannel;
  CComboBox m_cbType;
  CComboBox m_cbStream;
  CComboBox m_cbStorage;
  CDateTimeCtrl m_dtBeginDate;
  CDateTimeCtrl m_dtEndDate;
  CDateTimeCtrl m_dtBeginTime;
  CDateTimeCtrl m_dtEndTime;
  CCxTextButton m_btnSave;
  CCxTextButton m_btnAlarms;
  FtpTaskRecord1078 m_Record{};
  void* m_hRequest = nullptr;
  int m_nReplyCode = 0;
  std::unique_ptr<CDlgFtpTaskAlarmType> m_pAlarmType;
};
