// A small chart of the replayed track: one bar per point up to the point the
// replay has reached, over a labelled scale, and the time and value of the
// point under the pointer. The points belong to the replay control; the
// chart reads them. Points may be appended from the network library's thread.
#pragma once

#include <afxwin.h>

#include <cstdint>
#include <vector>

#include "MutexLock.h"

struct _VehicleTrack_S;

class CWndTrackBackInfo : public CWnd {
 public:
  CWndTrackBackInfo() = default;
  ~CWndTrackBackInfo() override = default;

  BOOL Create(CWnd* parent, UINT id);

  void SetShowCount(int count) { m_nShowCount = count; }
  int GetShowCount() const { return m_nShowCount; }
  void SetCurIndex(int index) { m_nCurIndex = index; }
  int GetCurIndex() const { return m_nCurIndex; }
  void SetPoints(const std::vector<_VehicleTrack_S*>& points);
  void AddPoint(_VehicleTrack_S* point);
  int GetPointCount();

  virtual void Reset();
  virtual void Clear();
  virtual void Draw(CDC* pDC);
  virtual CString GetPointText(int index);

  // The frame's lines in client coordinates.
  struct Frame {
    int x0, yT, yB, xR;
  };
  static Frame FrameOf(const CRect& client);
  // The point under the pointer; -1 for none. `count` points are spread over the width.
  static int HoverIndex(const Frame& frame, CPoint mouse, int count);
  void SetMousePos(CPoint point) { m_ptMouse = point; }

 protected:
  virtual CString GetTitle() { return CString(); }
  // The label of grid line k (1 at the top, 10 on the base line).
  virtual CString GetLabel(int k) { return CString(); }
  virtual int GetBarHeight(const _VehicleTrack_S& point, const Frame& frame) { return 0; }
  // The value a bar's height grows with (never falls as it grows).
  virtual uint32_t GetBarValue(const _VehicleTrack_S& point) { return 0; }
  virtual void DrawCaption(CDC* pDC, const CRect& client, const CRect& title) {}

  // The caller holds the lock.
  const _VehicleTrack_S* PointAt(int index) const;
  int ShownCount() const;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  CMutexLock m_lock;
  std::vector<_VehicleTrack_S*> m_points;

 private:
  // The caller holds the lock.
  void ScanColumns(const Frame& frame, int count, int reached);
  void RewindColumns(int reached);
  void DrawBar(CDC* pDC, int x, const _VehicleTrack_S& point, const Frame& frame);
  void DrawHoverText(CDC* pDC, const CRect& client, const Frame& frame, int count);

  // Each column's highest point among the points up to `scannedTo`, for
  // `count` points over `width` columns.
  struct ColumnScan {
    int count = 0;
    int width = 0;
    int scannedTo = -1;
    std::vector<const _VehicleTrack_S*> highest;
  };
  ColumnScan m_scan;
  int m_nShowCount = 0;
  int m_nCurIndex = 0;
  CPoint m_ptMouse{0, 0};
};

class CWndTrackSpeed : public CWndTrackBackInfo {
 public:
  CString GetPointText(int index) override;

 protected:
  CString GetTitle() override;
  CString GetLabel(int k) override;
  int GetBarHeight(const _VehicleTrack_S& point, const Frame& frame) override;
  uint32_t GetBarValue(const _VehicleTrack_S& point) override;
  void DrawCaption(CDC* pDC, const CRect& client, const CRect& title) override;
};

class CWndTrackYouliang : public CWndTrackBackInfo {
 public:
  void Reset() override;
  void Clear() override;
  CString GetPointText(int index) override;
  int GetMaxFuel() const { return m_nMaxFuel; }
  // Whole fuel units per grid step.
  int GetScaleUnit() const;

 protected:
  CString GetTitle() override;
  CString GetLabel(int k) override;
  int GetBarHeight(const _VehicleTrack_S& point, const Frame& frame) override;
  uint32_t GetBarValue(const _VehicleTrack_S& point) override;

 private:
  int m_nMaxFuel = 16000;
};
