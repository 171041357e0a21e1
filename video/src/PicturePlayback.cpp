/*
 * Keeps one image object for its lifetime and draws it stretched into a rectangle. Loading,
 * drawing and the validity query share one lock, so a draw waits until a running load has
 * finished.
 */
#include "PicturePlayback.h"

#include "AutoLock.h"
#include "ImgBase.h"

CPicturePlayback::CPicturePlayback() : m_pImage(CreateImage(IMAGE_KIND_GDIPLUS)) {}

CPicturePlayback::~CPicturePlayback() { ReleaseImage(m_pImage); }

void CPicturePlayback::LoadPicture(const wchar_t* path) {
  CAutoLock lock(&m_Lock);
  if (m_pImage != nullptr) m_pImage->LoadFromFile(path != nullptr ? path : L"");
}

void CPicturePlayback::DrawPicture(HDC hdc, const RECT& rect) {
  CAutoLock lock(&m_Lock);
  if (m_pImage != nullptr && m_pImage->IsValid()) m_pImage->DrawStretch(hdc, rect);
}

bool CPicturePlayback::HasPicture() {
  CAutoLock lock(&m_Lock);
  return m_pImage != nullptr && m_pImage->IsValid() != 0;
}
