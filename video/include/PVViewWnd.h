// CPVViewWnd: the view of a preview cell below its title: a frame in the
// selection colour around the video window, the video rectangle for the
// display ratio, and the drop target for channels, cells and groups.
#pragma once

#include <afxwin.h>

#include "OleDropTargetEx.h"
#include "PVVideoWnd.h"

class CPVFrameWnd;

// Registered drag formats and their blocks.
constexpr wchar_t kVideoDragFormat[] = L"V_VIDEO_DRAG";
constexpr wchar_t kDevChnDragFormat[] = L"V_DEV_CHN_DRAG";
constexpr wchar_t kChnGroupDragFormat[] = L"V_CHN_GROUP_DRAG";

#pragma pack(push, 1)
struct VideoDragBlock {
  int32_t reserved1[2];
  int32_t nIndex;
  int32_t reserved2;
  int32_t nViewKind;
};
#pragma pack(pop)
static_assert(sizeof(VideoDragBlock) == 20);

class CPVViewWnd : public CWnd {
 public:
  enum { IDC_VIDEO = 200 };
  static constexpr int kBorder = 4;

  CPVViewWnd() = default;

  BOOL Create(CWnd* parent, UINT id, CPVFrameWnd* cell);
  CPVVideoWnd& GetVideo() { return m_wndVideo; }
  void SetSelected(bool selected);
  int IsSelected() const { return m_bSelected; }
  void ResizeVideo();
  // The video rectangle inside a work area for the display ratio (0 fill,
  // 1 4:3, other 16:9).
  static CRect VideoRect(const CRect& work, int ratio);

  static CLIPFORMAT VideoDragFormat();
  static CLIPFORMAT DevChnDragFormat();
  static CLIPFORMAT ChnGroupDragFormat();

  virtual BOOL OnDrop(COleDataObject* data);
  virtual int OnDropEx(COleDataObject* data);
  virtual DROPEFFECT OnDragOver(COleDataObject* data);

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg LRESULT OnOleDragOver(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOleDrop(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOleDropEx(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void FillBands(CDC* pDC);
  bool DropChannel(COleDataObject* data);
  void DropGroup(COleDataObject* data);

  CPVVideoWnd m_wndVideo;
  int m_bSelected = 0;
  CPVFrameWnd* m_pCell = nullptr;
  COleDropTargetEx m_dropTarget;
  RECT m_rcBands[4] = {};
};
