#include "CellScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

CellScaler::CellScaler(CellSize cell) : m_cell(cell), m_pixels(static_cast<size_t>(cell.width) * cell.height * 4) {}

CellScaler::~CellScaler() { sws_freeContext(m_context); }

void CellScaler::Scale(const AVFrame& frame) {
  if (m_cell.width == 0) return;
  m_context = sws_getCachedContext(m_context, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                   m_cell.width, m_cell.height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr,
                                   nullptr);
  uint8_t* planes[4] = {m_pixels.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {m_cell.width * 4, 0, 0, 0};
  sws_scale(m_context, frame.data, frame.linesize, 0, frame.height, planes, strides);
}
