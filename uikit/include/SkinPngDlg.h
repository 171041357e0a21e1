// CSkinPngDlg: the base of the dialogs painted on one whole-window picture
// (the login window and several panes): the picture stretched over the client
// area, the subclass's drawing on top, Enter and Escape kept from closing it,
// and a tooltip object fed with the dialog's messages.
#pragma once

#include <afxwin.h>

#include "TipSmart.h"

class CImgBase;

class CSkinPngDlg : public CDialog {
  DECLARE_DYNAMIC(CSkinPngDlg)
 public:
  explicit CSkinPngDlg(UINT nIDTemplate);

  virtual void DrawSkin(CDC* pDC);
  virtual void DrawClient(CDC* pDC) {}
  virtual void SetBkImage(CImgBase* pImage) { m_pBkImage = pImage; }
  virtual void DrawExtra(CDC& dc) {}

  BOOL PreTranslateMessage(MSG* pMsg) override;
  CTipSmart& GetTip() { return m_tip; }

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  CImgBase* m_pBkImage = nullptr;
  CTipSmart m_tip;
};
