// CPictureEx: a picture control that plays an animated GIF (or shows a still
// picture) over a background colour, frame by frame at the file's delays.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

namespace Gdiplus {
class Image;
}

class CPictureEx : public CStatic {
  DECLARE_DYNAMIC(CPictureEx)
 public:
  CPictureEx();
  ~CPictureEx() override;

  // Loads the picture, replacing any earlier one; false when it cannot be read.
  BOOL Load(LPCTSTR szFileName);
  void SetBkColor(COLORREF clr);
  COLORREF GetBkColor() const { return m_clrBackground; }
  // Starts the animation (or shows the still picture).
  BOOL Draw();
  void Stop();
  void UnLoad();

  BOOL IsGIF() const { return m_frameCount > 1; }
  BOOL IsPlaying() const { return m_bPlaying; }
  UINT GetFrameCount() const { return m_frameCount; }
  UINT GetCurrentFrame() const { return m_currentFrame; }
  // The delay of a frame in milliseconds (100 when the file gives none).
  UINT GetFrameDelay(UINT frame) const;
  CSize GetSize() const;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  enum { kFrameTimer = 1 };

  std::unique_ptr<Gdiplus::Image> m_image;
  std::vector<UINT> m_delays;  // hundredths of a second
  UINT m_frameCount = 0;
  UINT m_currentFrame = 0;
  COLORREF m_clrBackground = RGB(255, 255, 255);
  BOOL m_bPlaying = FALSE;
};
