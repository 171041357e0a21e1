#include "ImgGdiPlus.h"

#include <gdiplus.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

ULONG_PTR g_gdiplusToken = 0;

}  // namespace

CImgBase* CreateImage(int kind) { return kind == IMAGE_KIND_GDIPLUS ? new CImgGdiPlus : nullptr; }

void ReleaseImage(CImgBase* image) { delete image; }

void StartGdiPlus() {
  Gdiplus::GdiplusStartupInput input{};
  input.GdiplusVersion = 1;
  Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
}

void InitGdiplusOnce() {
  static std::once_flag started;
  std::call_once(started, [] {
    Gdiplus::GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

void StopGdiPlus() {
  Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

CImgGdiPlus::CImgGdiPlus() = default;
CImgGdiPlus::~CImgGdiPlus() = default;

void CImgGdiPlus::Release() { m_pImage.reset(); }

int CImgGdiPlus::LoadFromFile(LPCWSTR path) {
  Release();
  m_pImage.reset(new Gdiplus::Image(path));
  return m_pImage != nullptr;
}

int CImgGdiPlus::LoadFromMemory(const void* bytes, UINT length) {
  Release();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
  if (!block) return 0;
  std::memcpy(GlobalLock(block), bytes, length);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(block, FALSE, &stream) == S_OK) {
    m_pImage.reset(new Gdiplus::Image(stream));
    stream->Release();
  }
  GlobalFree(block);
  return m_pImage != nullptr;
}

UINT CImgGdiPlus::GetWidth() { return m_pImage ? m_pImage->GetWidth() : 0; }
UINT CImgGdiPlus::GetHeight() { return m_pImage ? m_pImage->GetHeight() : 0; }
int CImgGdiPlus::GetImageType() { return m_pImage ? static_cast<int>(m_pImage->GetType()) : 0; }

int CImgGdiPlus::IsValid() { return m_pImage && m_pImage->GetHeight() != 0 && m_pImage->GetWidth() != 0; }

void CImgGdiPlus::DrawPicture(HDC hdc, int x, int y, int width, int height) {
  Gdiplus::Graphics graphics(hdc);
  Gdiplus::ImageAttributes attributes;
  attributes.SetWrapMode(Gdiplus::WrapModeTile, Gdiplus::Color(255, 0, 0, 0));
  const INT sourceHeight = static_cast<INT>(m_pImage->GetHeight());
  const INT sourceWidth = static_cast<INT>(m_pImage->GetWidth());
  graphics.DrawImage(m_pImage.get(), Gdiplus::Rect(x, y, width, height), 0, 0, sourceWidth, sourceHeight,
                     Gdiplus::UnitPixel, &attributes);
}

int CImgGdiPlus::DrawStretch(HDC hdc, const RECT& rect) {
  if (m_pImage) DrawPicture(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return 0;
}

int CImgGdiPlus::Draw(HDC hdc, int x, int y, int width, int height) {
  if (!m_pImage) return 0;
  if (width == -1) width = static_cast<int>(m_pImage->GetWidth());
  if (height == -1) height = static_cast<int>(m_pImage->GetHeight());
  DrawPicture(hdc, x, y, width, height);
  return 1;
}

int CImgGdiPlus::SaveAsJpeg(LPCWSTR path) {
  if (!m_pImage) return 0;
  CLSID encoder{};
  if (GetEncoderClsid(L"image/jpeg", &encoder) < 0) return 0;
  ULONG quality = 100;
  Gdiplus::EncoderParameters parameters{};
  parameters.Count = 1;
  parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].Value = &quality;
  return m_pImage->Save(path, &encoder, &parameters) == Gdiplus::Ok ? 1 : 0;
}

int CImgGdiPlus::GetEncoderClsid(LPCWSTR mimeType, CLSID* clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  if (size == 0) return -1;
  std::vector<BYTE> block(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return -1;
  for (UINT index = 0; index < count; ++index) {
    if (wcscmp(encoders[index].MimeType, mimeType) == 0) {
      *clsid = encoders[index].Clsid;
      return static_cast<int>(index);
    }
  }
  return -1;
}
