// CTipSmart: gives a dialog's buttons their captions as tooltips through the
// tooltip kit, and relays the dialog's mouse messages to it.
#pragma once

#include "PPToolTip.h"

class CTipSmart {
 public:
  virtual ~CTipSmart() = default;

  // Creates the tip window and adds a tool for every child that is a button
  // object (or derives from one), with its window text as the tip.
  void AttachToDialog(CWnd* pDialog);
  void AddTool(CWnd* pWnd, LPCTSTR text);
  void UpdateTipText(LPCTSTR text, CWnd* pWnd);
  void RelayEvent(MSG* pMsg);
  CPPToolTip& GetToolTip() { return m_tip; }

 private:
  CPPToolTip m_tip;
};
