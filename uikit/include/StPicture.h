// CStPicture: a static control that shows its picture stretched over the
// whole control, with a hook to draw over it.
#pragma once

#include <afxwin.h>

#include <memory>

#include "ImgBase.h"

class CStPicture : public CStatic {
  DECLARE_DYNAMIC(CStPicture)
 public:
  CStPicture();
  ~CStPicture() override;

  int LoadFromFile(LPCWSTR path);
  int LoadFromMemory(const void* bytes, UINT length);
  UINT GetImageWidth() const { return m_pImage ? m_pImage->GetWidth() : 0; }
  UINT GetImageHeight() const { return m_pImage ? m_pImage->GetHeight() : 0; }

  // What the control shows without a picture.
  static constexpr COLORREF kEmptyColor = 0xFFDBBF;

 protected:
  virtual void DrawOverlay(CDC* pDC, int left, int top, int right, int bottom);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  struct ImageRelease {
    void operator()(CImgBase* image) const { ReleaseImage(image); }
  };
  std::unique_ptr<CImgBase, ImageRelease> m_pImage;
};
