// Asks for the file name and the folder of a download before it starts.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupText.h"

class CDlgPathSet : public CDlgPopupText {
 public:
  enum { IDD = 206, IDC_FILE_NAME = 1001, IDC_SAVE_PATH = 1126, IDC_BROWSE = 1004, IDC_DOWNLOAD = 1014 };
  enum { IDC_NAME_LABEL = 1049, IDC_PATH_LABEL = 1125 };

  explicit CDlgPathSet(CWnd* pParent = nullptr);

  // The caller's file name, shown for editing; the path starts at the
  // configured download folder.
  void SetFileName(const CString& name) { m_strFileName = name; }
  const CString& GetFileName() const { return m_strFileName; }
  const CString& GetSavePath() const { return m_strSavePath; }

  void Browse();
  void Download();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strFileName;
  CString m_strSavePath;
  CCxTextButton m_btnBrowse;
  CCxTextButton m_btnDownload;
  CCxTextButton m_btnCancel;
};
