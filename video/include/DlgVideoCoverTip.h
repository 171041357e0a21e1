// CDlgVideoCoverTip: asks whether a vehicle's preview may take over the
// selected preview window, with a box that stops the question for good.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgVideoCoverTip : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgVideoCoverTip)
 public:
  enum { IDD = 179 };
  enum : UINT { IDC_NO_MORE = 1098, IDC_QUESTION = 1099 };

  explicit CDlgVideoCoverTip(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // With the box ticked the answer is kept: no more questions, and cover or not.
  void KeepAnswer(int cover);

  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
};

// Opens the channel in the selected preview window when the settings allow it:
// asks first while the question is on, else covers when covering is on.
void CoverSelectedPreviewWindow(int devId, int channel, bool mainStream);
