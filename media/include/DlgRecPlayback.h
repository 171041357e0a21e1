// The playback window of the record search pane: a video grid kept at 4:3
// with the control bar below it. Found files play in the grid's first cell,
// or one per cell for the JT/T 1078 multi-file playback.
#pragma once

#include <afxwin.h>

#include <vector>

struct RecFileItem;
class CDlgPaneView;
class CDlgRecPlaybackControl;

class CDlgRecPlayback : public CDialog {
 public:
  enum { IDD = 340 };
  enum { kBarHeight = 63, kBarMargin = 65 };

  explicit CDlgRecPlayback(CWnd* pParent = nullptr);
  ~CDlgRecPlayback() override;
  CDlgRecPlayback(const CDlgRecPlayback&) = delete;
  CDlgRecPlayback& operator=(const CDlgRecPlayback&) = delete;

  CDlgPaneView* GetPaneView() const { return m_pPaneView; }
  CDlgRecPlaybackControl* GetControl() const { return m_pControl; }

  // The end second is the span's last second of the day.
  void PlayFile(const RecFileItem* file, int channel, int startMs, int endSecond);
  // Plays at most one file per cell; the files stay the caller's.
  void PlayFiles(const std::vector<RecFileItem*>& files);
  // A recording on this computer in the first cell, titled with its name;
  // false when it cannot be read.
  bool PlayLocalFile(const CString& path);
  // A picture of the results in the first cell.
  void ShowPicture(const wchar_t* path);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void RecalcLayout();

  CDlgPaneView* m_pPaneView;
  CDlgRecPlaybackControl* m_pControl;
  int m_nKeepRatio;
  int m_nPlayMode1078;
  int m_nPlaySpeed1078;
};
