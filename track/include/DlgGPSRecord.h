// The chooser of the operator's local track files: picks one to replay, or
// deletes files. After IDOK the chosen name is a name inside the track folder.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "XListCtrl.h"

class CDlgGPSRecord : public CDlgPopupBase {
 public:
  enum { IDD = 329, IDC_FILE_LIST = 1257, IDC_DELETE = 3 };

  explicit CDlgGPSRecord(CWnd* pParent = nullptr);

  CString GetFileName() const { return m_strFileName; }
  CXListCtrl& GetFileList() { return m_lstFile; }

  // The first selected row's file is deleted; its row goes and the row now
  // in its place is selected.
  void DeleteRow();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnSizeClient(UINT nType, int cx, int cy) override;
  virtual void ShowError(const CString& text);

  afx_msg void OnDelete();
  afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void Choose(int row);

  CXListCtrl m_lstFile;
  CCxTextButton m_btnOK;
  CCxTextButton m_btnCancel;
  CCxTextButton m_btnDelete;
  CString m_strFileName;
};
