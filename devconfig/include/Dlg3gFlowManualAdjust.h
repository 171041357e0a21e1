// Corrects this month's used traffic of a device.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDevBase;

class CDlg3gFlowManualAdjust : public CDlgPopupBase {
 public:
  enum { IDD = 258, IDC_VALUE = 1000, WM_ADJUST_REPLY = 9476 };
  // In megabytes: 10 GB at 1024 MB each.
  enum { kMaxMb = 10240 };
  explicit CDlg3gFlowManualAdjust(CWnd* pParent = nullptr);
  ~CDlg3gFlowManualAdjust() override;

  // Only the pointer is kept, so the device must outlive its use by this window.
  void SetDevice(CDevBase* device) { m_pDevice = device; }
  BOOL IsAccepted() const { return m_bAccepted; }
  CString GetValueText() const { return m_strValue; }
  // Static, so a text can be checked without a window.
  static bool IsValidValue(const CString& text);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg LRESULT OnAdjustReply(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void OnAdjustCB(void* message, void* user);
  void ReleaseRequest();

  CDevBase* m_pDevice = nullptr;
  HWND m_hNotify = nullptr;
  void* m_hRequest = nullptr;
  BOOL m_bAccepted = FALSE;
  // A copy of the text held by the object, so GetValueText does not depend on the edit control
  // still existing.
  CString m_strValue;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};
