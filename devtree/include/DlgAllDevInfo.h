// The all-devices list: every vehicle whose service has not expired with its
// registry texts, filled once when the window opens. Run modally; only its
// close button closes it.
#pragma once

#include "DlgPopupBase.h"
#include "XListCtrl.h"

class CDlgAllDevInfo : public CDlgPopupBase {
 public:
  enum { IDD = 209, IDC_LIST = 1522 };
  static constexpr int kColumnWidth = 90;

  explicit CDlgAllDevInfo(CWnd* pParent = nullptr);
  ~CDlgAllDevInfo() override;

  CXListCtrl& GetList() { return m_list; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnSizeClient(UINT nType, int cx, int cy) override;

 private:
  void FillRows();

  CXListCtrl m_list;
};
