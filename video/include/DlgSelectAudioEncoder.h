// CDlgSelectAudioEncoder: asks the operator for the audio encoding of a
// talk-back or broadcast. Run modally; on OK GetCodec gives the chosen
// encoding's codec number.
#pragma once

#include <afxwin.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgSelectAudioEncoder : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgSelectAudioEncoder)
 public:
  enum { IDD = 485 };
  enum : UINT { IDC_ENCODER = 1688, IDC_ENCODER_LABEL = 1690 };

  explicit CDlgSelectAudioEncoder(CWnd* pParent = nullptr);

  int GetCodec() const { return m_nCodec; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CComboBox m_cbEncoder;
  CCxTextButton m_btnOK;
  int m_nCodec = 1;
};
