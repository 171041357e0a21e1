// The device fence editor: one rule, sent for its own vehicle or, for a new
// rule, for the vehicles chosen in the device picker.
#pragma once

#include <afxcmn.h>

#include <string>
#include <vector>

#include "CxTextButton.h"
#include "DevFenceRecord.h"
#include "DlgPopupBase.h"

#define WM_DEVFENCEINFO_RESULT (WM_USER + 3)

class CDlgDevFenceInfo : public CDlgPopupBase {
 public:
  enum { IDD = 376 };
  enum {
    IDC_AREA = 1487, IDC_HIGH_SPEED = 1000, IDC_HIGH_TTS = 1001, IDC_WARN_SPEED = 1002, IDC_WARN_TTS = 1003,
    IDC_LOW_SPEED = 1004, IDC_LOW_TTS = 1005, IDC_PARK_DELAY = 1006, IDC_BEGIN = 1481, IDC_END = 1482,
    IDC_COPY = 1014,
  };
  static const int kAreaRadios[3];
  static const int kSpeedRadios[3];
  static const int kParkRadios[3];

  explicit CDlgDevFenceInfo(CWnd* pParent = nullptr);
  ~CDlgDevFenceInfo() override;

  DevFenceRecord& GetRecord() { return m_Record; }
  BOOL IsSending() const { return m_hRequest != nullptr && !m_bInputs; }

  static void OnSetResult(int code, intptr_t parameter, void* user);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  virtual int ShowTip(const CString& text);
  // The IDNOs of the vehicles' main devices chosen in the device picker; false when it was cancelled.
  virtual bool PickTargets(std::vector<std::string>* idnos);

  afx_msg void OnDestroy();
  afx_msg LRESULT OnResult(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void SetTexts();
  void FillAreas();
  void ShowRecord();
  bool ReadInputs();
  void EnableInputs(BOOL enable);
  void Send(const std::vector<std::string>& idnos);

  DevFenceRecord m_Record{};
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnCopy;
  CComboBox m_cboArea;
  CDateTimeCtrl m_dtBegin;
  CDateTimeCtrl m_dtEnd;
  void* m_hRequest = nullptr;
  BOOL m_bInputs = TRUE;
};
