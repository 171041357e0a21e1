// CXCombo: the drop-down list the multi-column list opens over a combo cell.
// It tells its owner list by registered messages when the user has finished
// with it: by choosing (completion) or by cancelling.
#pragma once

#include "AdvComboBox.h"

class CXCombo : public CAdvComboBox {
  DECLARE_DYNAMIC(CXCombo)
 public:
  explicit CXCombo(CWnd* owner) : m_pOwner(owner) {}

  void SetOwnerList(CWnd* owner) { m_pOwner = owner; }
  // Closing the combo on the owner's behalf reports nothing more.
  void ClearOwner() { m_pOwner = nullptr; }

 protected:
  void OnComboCancel() override;
  void OnComboComplete() override;
  afx_msg void OnKillFocus(CWnd* newWnd);
  DECLARE_MESSAGE_MAP()

 private:
  void Report(UINT message);

  CWnd* m_pOwner;
};
