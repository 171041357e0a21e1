// The status bar of the bottom strip: how long the client has run, the
// number of vehicles in alarm and the fleet totals, counted on a worker
// thread every 15 s.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "DlgSkinPane.h"

class CDlgDevCostsTotal;
class CVehicleBase;

// wParam: a heap record of four ints (all, online, offline too long, in
// alarm) that the handler frees; lParam 0.
constexpr UINT WM_STATUSBAR_COUNTS = 1124;

class CDlgRealBottom : public CDlgSkinPane {
 public:
  enum { IDD = 378 };
  enum { TIMER_REPAINT = 1, TIMER_COUNT = 2 };
  enum { kRepaintMs = 1000, kCountMs = 15000 };

  explicit CDlgRealBottom(CWnd* pParent = nullptr);
  ~CDlgRealBottom() override;

  // Opens the fleet statistics window on a tab with a copy of the vehicles.
  void ShowDevCostsTotal(int tab, const std::map<std::string, CVehicleBase*>& vehicles, const CString& caption);
  CDlgDevCostsTotal* GetDevCostsTotal() const { return m_pDevCostsTotal.get(); }

  // While the server is lost the run time gives way to that news.
  // `reasonText`: the language text the run time gives way to while lost.
  void SetServerLost(BOOL lost, UINT reasonText);
  BOOL IsServerLost() const { return m_bServerLost; }
  // The device tree's count of online and all vehicles: once given, the
  // bar's own count leaves these two alone.
  void SetFleetCounts(int online, int all);

  // The texts of the next paint.
  CString GetRunTimeText() const;
  CString GetAlarmText() const;
  CString GetTotalsText() const;
  const CRect& GetRunTimeRect() const { return m_rcRunTime; }
  const CRect& GetAlarmRect() const { return m_rcAlarm; }
  const CRect& GetTotalsRect() const { return m_rcTotals; }

 protected:
  BOOL OnInitDialog() override;
  void DrawBk(CDC* pDC) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnCounts(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  class CountTask;

  void StartCount();
  CRect DrawPart(CDC* pDC, const CString& text, int x, int width, COLORREF color);

  // 64-bit: a client that runs for weeks keeps counting past the 49.7 days
  // a 32-bit tick count covers.
  uint64_t m_ullStartTick;
  BOOL m_bServerLost = FALSE;
  UINT m_nLostText = 0;
  BOOL m_bFleetCounted = FALSE;
  CRect m_rcText;
  int m_nAll = 0;
  int m_nOnline = 0;
  int m_nOfflineTooLong = 0;
  int m_nAlarm = 0;
  // Counted with the others: a paint walks no fleet.
  int m_nExpired = 0;
  CRect m_rcRunTime;
  CRect m_rcAlarm;
  CRect m_rcTotals;
  std::unique_ptr<CDlgDevCostsTotal> m_pDevCostsTotal;
};
