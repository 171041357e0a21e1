// The list of the up to 20 preset texts of the text window, stored in the
// configuration file's "TTS" section: add, edit and delete.
#pragma once

#include <afxcmn.h>

#include "CxTextButton.h"
#include "DlgPopupBase.h"

class CDlgSetTtsText : public CDlgPopupBase {
 public:
  enum { IDD = 349, IDC_ADD = 1451, IDC_MODIFY = 1452, IDC_DELETE = 1004, IDC_LIST = 1257, IDC_NOTE = 1252 };
  enum { kSlots = 20 };
  explicit CDlgSetTtsText(CWnd* pParent = nullptr);

  // Writes the text into the lowest free slot and returns its index; kSlots
  // (and nothing written) when every slot is taken.
  static int StoreInFreeSlot(const CString& text);

  CListCtrl& GetList() { return m_lstText; }
  void OnAdd();
  void OnModify();
  void OnDelete();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  afx_msg void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void SelectRow(int row);

  CListCtrl m_lstText;
  CCxTextButton m_btnAdd;
  CCxTextButton m_btnModify;
  CCxTextButton m_btnDelete;
};
