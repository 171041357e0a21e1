#include "PictureEx.h"

#include <afxcontrolbars.h>

#include <gdiplus.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CPictureEx, CStatic)

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

std::vector<UINT> FrameDelays(Gdiplus::Image& image, UINT frameCount) {
  std::vector<UINT> delays(frameCount, 10);
  const UINT size = image.GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
  if (size == 0) return delays;
  std::vector<BYTE> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  if (image.GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) != Gdiplus::Ok) return delays;
  const UINT count = std::min<UINT>(frameCount, item->length / sizeof(UINT));
  for (UINT index = 0; index < count; ++index) delays[index] = static_cast<const UINT*>(item->value)[index];
  return delays;
}

}  // namespace

CPictureEx::CPictureEx() = default;
CPictureEx::~CPictureEx() = default;

BOOL CPictureEx::Load(LPCTSTR szFileName) {
  UnLoad();
  auto image = std::make_unique<Gdiplus::Image>(szFileName);
  if (image->GetWidth() == 0 || image->GetHeight() == 0) return FALSE;
  m_frameCount = std::max<UINT>(1, image->GetFrameCount(&Gdiplus::FrameDimensionTime));
  m_delays = FrameDelays(*image, m_frameCount);
  m_image = std::move(image);
  m_currentFrame = 0;
  return TRUE;
}

void CPictureEx::SetBkColor(COLORREF clr) {
  m_clrBackground = clr;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

UINT CPictureEx::GetFrameDelay(UINT frame) const {
  if (frame >= m_delays.size() || m_delays[frame] == 0) return 100;
  return m_delays[frame] * 10;
}

CSize CPictureEx::GetSize() const {
  return m_image ? CSize(static_cast<int>(m_image->GetWidth()), static_cast<int>(m_image->GetHeight())) : CSize();
}

BOOL CPictureEx::Draw() {
  if (!m_image || !GetSafeHwnd()) return FALSE;
  m_bPlaying = TRUE;
  if (IsGIF()) SetTimer(kFrameTimer, GetFrameDelay(m_currentFrame), nullptr);
  Invalidate(FALSE);
  return TRUE;
}

void CPictureEx::Stop() {
  if (m_bPlaying && GetSafeHwnd()) KillTimer(kFrameTimer);
  m_bPlaying = FALSE;
}

void CPictureEx::UnLoad() {
  Stop();
  m_image.reset();
  m_delays.clear();
  m_frameCount = 0;
  m_currentFrame = 0;
}

void CPictureEx::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFrameTimer || !m_image) return CStatic::OnTimer(nIDEvent);
  KillTimer(kFrameTimer);
  m_currentFrame = (m_currentFrame + 1) % m_frameCount;
  Invalidate(FALSE);
  SetTimer(kFrameTimer, GetFrameDelay(m_currentFrame), nullptr);
}

BOOL CPictureEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CPictureEx::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CMemDC offscreen(dc, this);
  CDC& memory = offscreen.GetDC();
  memory.FillSolidRect(&client, m_clrBackground);
  if (m_image && m_bPlaying) {
    m_image->SelectActiveFrame(&Gdiplus::FrameDimensionTime, m_currentFrame);
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    const CSize size = GetSize();
    graphics.DrawImage(m_image.get(), (client.Width() - size.cx) / 2, (client.Height() - size.cy) / 2, size.cx,
                       size.cy);
  }
}

void CPictureEx::OnDestroy() {
  Stop();
  CStatic::OnDestroy();
}
