// CImgBase over a GDI+ image.
#pragma once

#include <memory>

#include "ImgBase.h"

namespace Gdiplus {
class Image;
}

class CImgGdiPlus : public CImgBase {
 public:
  CImgGdiPlus();
  ~CImgGdiPlus() override;

  int LoadFromFile(LPCWSTR path) override;
  int LoadFromMemory(const void* bytes, UINT length) override;
  UINT GetWidth() override;
  UINT GetHeight() override;
  int GetImageType() override;
  int DrawStretch(HDC hdc, const RECT& rect) override;
  int Draw(HDC hdc, int x, int y, int width, int height) override;
  int IsValid() override;
  int SaveAsJpeg(LPCWSTR path) override;
  int GetEncoderClsid(LPCWSTR mimeType, CLSID* clsid) override;

 private:
  void Release();
  void DrawPicture(HDC hdc, int x, int y, int width, int height);

  std::unique_ptr<Gdiplus::Image> m_pImage;
};
