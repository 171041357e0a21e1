// The offline files the platform server holds for the kind of one device
// (upgrade modules), by time range, tag and module: files are deleted,
// uploaded (CDlgOflFileAdd) or chosen by a double click.
#pragma once

#include <afxcmn.h>

#include <memory>
#include <vector>

#include "ATLComTime.h"
#include "CxTextButton.h"
#include "DateTimeCtrl.h"
#include "DlgPopupBase.h"
#include "OflFileRecords.h"

enum : UINT { WM_OFL_FILE_REPORT = 7680, WM_OFL_FILE_DELETED = 7681, WM_OFL_FILE_DELETE_FAILED = 7682 };

class CDlgOflFile : public CDlgPopupBase {
 public:
  enum {
    IDD = 417, IDC_BEGIN = 1222, IDC_END = 1223, IDC_TAG = 1000, IDC_MODULE = 1597, IDC_QUERY = 1089,
    IDC_FILES = 1414, IDC_UPLOAD = 1014, IDC_DELETE = 1004
  };
  enum { kMaxTag = 32, kMaxTagBytes = 259 };

  explicit CDlgOflFile(CWnd* pParent = nullptr);
  ~CDlgOflFile() override;

  void OnQuery();
  void OnDelete();
  void OnUpload();
  // The file ids of the selected rows as "12,15".
  CString SelectedIds();
  // Takes the selected row's file and ends with OK.
  void ChooseSelected();

  char m_szDevIdno[64] = {};
  const OflFileRecord& GetChosenFile() const { return m_Chosen; }
  CListCtrl& GetFileList() { return m_lstFiles; }
  CComboBox& GetModuleCombo() { return m_cbModule; }
  bool IsQuerying() const { return m_hQuery != nullptr && m_bQuerying; }
  const COleDateTime& GetBegin() const { return m_Begin; }
  const COleDateTime& GetEnd() const { return m_End; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg void OnClickFiles(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblClkFiles(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteFailed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void FileCB(int code, const void* record, void* user);
  static void DeleteCB(int code, intptr_t parameter, void* user);
  void CloseQuery();
  void ClearRows();
  void EnableQueryControls(BOOL enable);
  void SetStatus(int textId);
  void AddRow(OflFileRecord* record);

  COleDateTime m_Begin;
  COleDateTime m_End;
  void* m_hQuery = nullptr;
  bool m_bQuerying = false;
  void* m_hDelete = nullptr;
  OflFileRecord m_Chosen{};
  CDateTimeCtrl m_dtBegin;
  CDateTimeCtrl m_dtEnd;
  CComboBox m_cbModule;
  CListCtrl m_lstFiles;
  std::vector<std::unique_ptr<CCxTextButton>> m_Buttons;
};
