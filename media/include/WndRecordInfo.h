// A day's recordings of one vehicle as bars on a 24-hour axis, one row per
// channel. A left click puts a time cursor with a tip on the graph, a right
// click takes it away, and a double click asks the parent to play at that
// time and channel (WM_REC_TIMELINE_PICK: wParam the second of the day,
// lParam the row).
#pragma once

#include <afxwin.h>

#include <vector>

enum { WM_REC_TIMELINE_PICK = 13313 };

struct RecTimeSegment {
  RECT rect;
  int nRecordType;  // 1 alarm
  int nBeginSecond;
  int nEndSecond;
};

class CWndRecordInfo : public CWnd {
 public:
  enum { IDC_TIMELINE = 300, MAX_ROWS = 12 };

  CWndRecordInfo();
  BOOL Create(CWnd* pParent, const CRect& rect, UINT nID = IDC_TIMELINE);

  // The rows become the vehicle's channels when the device id has one.
  void SetVehicle(int devId);
  void AddSegment(int row, int beginSecond, int endSecond, int recordType);
  void Clear();

  int GetRowCount() const { return m_nRowCount; }
  const std::vector<RecTimeSegment>& GetSegments(int row) const { return m_vecSegments[row]; }
  CRect GetGraphRect() const;
  const CString& GetTipText() const { return m_strTip; }
  const CRect& GetTipRect() const { return m_rcTip; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  int RowHeight(const CRect& graph) const;
  CRect BarRect(const CRect& graph, int row, int beginSecond, int endSecond) const;
  void DrawGrid(CDC* pDC, const CRect& graph);
  void DrawChannelNames(CDC* pDC, const CRect& graph);
  void DrawCursor(CDC* pDC, const CRect& graph);
  void DrawTimeTip(CDC* pDC, const CRect& graph, CPoint point);

  int m_nRowCount;
  int m_nDevId;
  BOOL m_bCursor;
  CPoint m_ptCursor;
  CPoint m_ptMouse;
  CRect m_rcTip;
  CString m_strTip;
  std::vector<RecTimeSegment> m_vecSegments[MAX_ROWS];
  int m_nLastRowBottom;
};
