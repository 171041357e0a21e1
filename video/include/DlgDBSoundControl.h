// CDlgDBSoundControl: the volume pop-up of a grid pane's sound button. It
// runs modally and tells its owner every volume it is set to.
#pragma once

#include <afxwin.h>

#include "DlgPopupBase.h"
#include "MySliderControl.h"

// To the owner: wParam = the volume 0..100.
#define WM_VIEW_SET_VOLUME 1025

class CDlgDBSoundControl : public CDlgPopupBase {
  DECLARE_DYNAMIC(CDlgDBSoundControl)
 public:
  enum { IDD = 475 };
  enum : UINT { IDC_VOLUME = 1638, IDC_VOLUME_TEXT = 1637 };

  CDlgDBSoundControl(int volume, CWnd* owner);
  int GetVolume() const { return m_nVolume; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()

 private:
  void TellOwner();

  CmySliderControl m_slider;
  int m_nVolume;
  CWnd* m_pOwner;
};
