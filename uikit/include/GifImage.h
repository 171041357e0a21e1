// CGifImage: an animated GIF with its frame count and frame delays, able to
// draw any frame into a rectangle, over a background colour and with a
// transparent colour key when they are set.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

namespace Gdiplus {
class Image;
struct PropertyItem;
}  // namespace Gdiplus

class CGifImage {
 public:
  CGifImage();
  virtual ~CGifImage();
  CGifImage(const CGifImage&) = delete;
  CGifImage& operator=(const CGifImage&) = delete;

  // 0 only when the image object cannot be made; a file that cannot be read
  // leaves an image that IsLoaded denies.
  int LoadFromFile(LPCWSTR path);
  BOOL IsLoaded() const;
  void Unload();
  UINT GetWidth() const;
  UINT GetHeight() const;
  int GetFrameCount() const { return m_pImage ? m_nFrameCount : 0; }
  // Milliseconds; 100 when the file gives no delay for the frame.
  UINT GetFrameDelay(int frame) const;
  void DrawFrame(HDC hdc, const RECT& rect, int frame);

  void SetBkColor(COLORREF color) { m_clrBack = color; }
  void SetColorKey(COLORREF color) { m_clrKey = color; }

 private:
  int m_nFrameCount = 0;
  COLORREF m_clrBack = 0;
  COLORREF m_clrKey = 0;
  std::unique_ptr<Gdiplus::Image> m_pImage;
  const Gdiplus::PropertyItem* m_pDelays = nullptr;
  std::vector<BYTE> m_propertyBuffer;
};
