#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

// The size a reference picture is scaled to; none: decoded only.
struct CellSize {
  int width = 0;
  int height = 0;
};

// Converts and scales every decoded picture into a BGRA buffer of the cell's size, as
// the video cells do with the pictures they show.
class CellScaler {
 public:
  explicit CellScaler(CellSize cell);
  ~CellScaler();
  CellScaler(const CellScaler&) = delete;
  CellScaler& operator=(const CellScaler&) = delete;

  void Scale(const AVFrame& frame);

 private:
  CellSize m_cell;
  SwsContext* m_context = nullptr;
  std::vector<uint8_t> m_pixels;
};
