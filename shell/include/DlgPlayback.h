// A playback window: one video cell above and left of the file list.
#pragma once

#include <afxcmn.h>

#include <memory>

class CDlgPaneView;

class CDlgPlayback : public CDialog {
 public:
  enum { IDD = 196, IDC_FILES = 1414 };
  enum { kRightMargin = 300, kBottomMargin = 100 };

  explicit CDlgPlayback(CWnd* pParent = nullptr);
  ~CDlgPlayback() override;

  CDlgPaneView* GetPaneView() const { return m_pPaneView.get(); }
  CListCtrl& GetFileList() { return m_lstFiles; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  void InitFileList();

  std::unique_ptr<CDlgPaneView> m_pPaneView;
  CListCtrl m_lstFiles;
};
