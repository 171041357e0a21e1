#include "StPicture.h"

IMPLEMENT_DYNAMIC(CStPicture, CStatic)

BEGIN_MESSAGE_MAP(CStPicture, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CStPicture::CStPicture() : m_pImage(CreateImage(IMAGE_KIND_GDIPLUS)) {}

CStPicture::~CStPicture() = default;

int CStPicture::LoadFromFile(LPCWSTR path) {
  const int loaded = m_pImage->LoadFromFile(path);
  if (loaded && GetSafeHwnd()) Invalidate();
  return loaded;
}

int CStPicture::LoadFromMemory(const void* bytes, UINT length) {
  const int loaded = m_pImage->LoadFromMemory(bytes, length);
  if (loaded && GetSafeHwnd()) Invalidate();
  return loaded;
}

void CStPicture::DrawOverlay(CDC*, int, int, int, int) {}

void CStPicture::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (!m_pImage->IsValid()) {
    dc.FillSolidRect(&client, kEmptyColor);
    return;
  }
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  m_pImage->DrawStretch(memory.GetSafeHdc(), client);
  DrawOverlay(&memory, client.left, client.top, client.right, client.bottom);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}
