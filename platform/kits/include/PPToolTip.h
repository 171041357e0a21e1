// CPPToolTip: the tooltip kit of the skinned dialogs. Plain-text tips for
// whole windows, shown by the standard tooltip control in the skin's colours.
#pragma once

#include <afxcmn.h>

class CPPToolTip : public CToolTipCtrl {
  DECLARE_DYNAMIC(CPPToolTip)
 public:
  enum { PPTOOLTIP_TOPEDGE_LEFT = 0 };
  enum { PPTOOLTIP_MULTIPLE_SHOW = 1 };

  BOOL Create(CWnd* pParentWnd, BOOL bBalloon = TRUE);

  // The direction the tip's pointer takes and how tips repeat; kept for the
  // callers, the plain tip draws the same for every value.
  void SetDefaultDirection(DWORD dwDirection) { m_dwDirection = dwDirection; }
  void SetDefaultBehaviour(DWORD dwBehaviour) { m_dwBehaviour = dwBehaviour; }
  DWORD GetDefaultDirection() const { return m_dwDirection; }
  DWORD GetDefaultBehaviour() const { return m_dwBehaviour; }

  // A tip for the whole window; the icon and the tool's id are not used here.
  void AddTool(CWnd* pWnd, LPCTSTR lpszText, HICON hIcon = nullptr, UINT nIDTool = 0);
  // False when no tool exists for the window.
  BOOL HasTool(CWnd* pWnd) const;
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd);
  CString GetTipText(CWnd* pWnd) const;
  void RelayEvent(MSG* pMsg);

 private:
  DWORD m_dwDirection = 0;
  DWORD m_dwBehaviour = 0;
};
