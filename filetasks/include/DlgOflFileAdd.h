// Uploads one local file to the platform server as an offline file (an
// upgrade module) for the kind of one device, with a version name and number.
#pragma once

#include "CxTextButton.h"
#include "DlgPopupBase.h"
#include "MyEditBrowseCtrl.h"

class CDevBase;

enum : UINT { WM_OFL_FILE_UPLOAD_MSG = 7936 };

class CDlgOflFileAdd : public CDlgPopupBase {
 public:
  enum {
    IDD = 419, IDC_VERSION_NAME = 1000, IDC_VERSION_NUMBER = 1001, IDC_PATH = 1547, IDC_MODULE = 1597,
    IDC_UPLOAD = 1199, IDC_CLOSE = 1554
  };
  enum { IDI_BROWSE = 416 };
  enum { kProgressGapMs = 1500 };

  explicit CDlgOflFileAdd(CWnd* pParent = nullptr);
  ~CDlgOflFileAdd() override;

  void SetFilter(const CString& filter) { m_strFilter = filter; }
  const CString& GetFilter() const { return m_strFilter; }
  void OnUpload();
  // A file was chosen: its version texts, when the device's rules know it.
  void OnFileChosen();
  bool IsUploading() const { return m_hUpload != nullptr; }
  CString GetTitleText() const { return m_strTitle; }

  char m_szDevIdno[64] = {};

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnUploadMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBrowseDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  static void UploadCB(int code, int parameter, void* user);
  // Opens and starts the upload of `path` for `device`; false when the
  // library refused any step.
  bool StartUpload(const CString& path, CDevBase& device, const CString& name, const CString& number);
  void CloseUpload();
  void EnableInputs(BOOL enable);
  void SetStatus(const CString& status);

  CString m_strFilter = L"All Files (*.*)|*.*||";
  void* m_hUpload = nullptr;
  DWORD m_dwLastProgress = 0;
  CString m_strTitle;
  CMyEditBrowseCtrl m_edtPath;
  CComboBox m_cbModule;
  CCxTextButton m_btnUpload;
  CCxTextButton m_btnClose;
};
