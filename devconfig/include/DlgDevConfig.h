// The fuel-sensor settings window: the fleet tree on the left, the fuel
// table page on the right; the page's edits are stored before the tree
// leaves a vehicle.
#pragma once

#include <memory>

#include "DlgPopupBase.h"

class CDlgDevTree;
class CDlgOilResistance;

class CDlgDevConfig : public CDlgPopupBase {
 public:
  enum { IDD = 359, PAGE_OIL_RESISTANCE = 1 };
  explicit CDlgDevConfig(CWnd* pParent = nullptr);
  ~CDlgDevConfig() override;

  CDlgOilResistance* GetPage() const { return m_pPage.get(); }
  CDlgDevTree* GetTree() const { return m_pTree.get(); }

 protected:
  int OnCreatePopup(LPCREATESTRUCT lpCreateStruct) override;
  BOOL OnInitDialog() override;

  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CDlgDevTree> m_pTree;
  std::unique_ptr<CDlgOilResistance> m_pPage;
};
