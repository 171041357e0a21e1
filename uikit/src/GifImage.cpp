#include "GifImage.h"

#include <gdiplus.h>

#include <new>

namespace {

constexpr UINT kDefaultDelayMs = 100;

}  // namespace

CGifImage::CGifImage() = default;

CGifImage::~CGifImage() = default;

void CGifImage::Unload() {
  m_pImage.reset();
  m_pDelays = nullptr;
  m_propertyBuffer.clear();
  m_nFrameCount = 0;
}

int CGifImage::LoadFromFile(LPCWSTR path) {
  Unload();
  m_pImage.reset(new (std::nothrow) Gdiplus::Image(path));
  if (!m_pImage) return 0;
  m_nFrameCount = static_cast<int>(m_pImage->GetFrameCount(&Gdiplus::FrameDimensionTime));
  const UINT size = m_pImage->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
  if (size >= sizeof(Gdiplus::PropertyItem)) {
    m_propertyBuffer.resize(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(m_propertyBuffer.data());
    if (m_pImage->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) == Gdiplus::Ok) m_pDelays = item;
  }
  return 1;
}

BOOL CGifImage::IsLoaded() const { return m_pImage && m_pImage->GetWidth() != 0 && m_pImage->GetHeight() != 0; }

UINT CGifImage::GetWidth() const { return m_pImage ? m_pImage->GetWidth() : 0; }

UINT CGifImage::GetHeight() const { return m_pImage ? m_pImage->GetHeight() : 0; }

UINT CGifImage::GetFrameDelay(int frame) const {
  if (!m_pDelays || frame < 0 || static_cast<ULONG>(frame + 1) * 4 > m_pDelays->length) return kDefaultDelayMs;
  return static_cast<const UINT*>(m_pDelays->value)[frame] * 10;
}

void CGifImage::DrawFrame(HDC hdc, const RECT& rect, int frame) {
  if (!IsLoaded()) return;
  m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(frame));
  Gdiplus::Graphics graphics(hdc);
  if (m_clrBack != 0) {
    Gdiplus::SolidBrush back(Gdiplus::Color(GetRValue(m_clrBack), GetGValue(m_clrBack), GetBValue(m_clrBack)));
    graphics.FillRectangle(&back, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                           static_cast<INT>(rect.right - rect.left), static_cast<INT>(rect.bottom - rect.top));
  }
  const Gdiplus::Rect target(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  const INT width = static_cast<INT>(m_pImage->GetWidth()), height = static_cast<INT>(m_pImage->GetHeight());
  if (m_clrKey == 0) {
    graphics.DrawImage(m_pImage.get(), target, 0, 0, width, height, Gdiplus::UnitPixel, nullptr);
    return;
  }
  Gdiplus::ImageAttributes attributes;
  const Gdiplus::Color key(GetRValue(m_clrKey), GetGValue(m_clrKey), GetBValue(m_clrKey));
  attributes.SetColorKey(key, key);
  graphics.DrawImage(m_pImage.get(), target, 0, 0, width, height, Gdiplus::UnitPixel, &attributes);
}
