// Fills through clip regions and raster operations, checked pixel by pixel
// against a model of the result over a patterned background.
#include <functional>
#include <string>
#include <vector>

#include "GdiCanvas.h"

namespace {

constexpr int kWidth = 29;
constexpr int kHeight = 17;

COLORREF BackgroundAt(int x, int y) {
  return RGB((x * 37 + y * 11) & 0xFF, (x * 5 + y * 53) & 0xFF, (x * y * 7 + 0x5A) & 0xFF);
}

void PaintBackground(HDC dc) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) SetPixel(dc, x, y, BackgroundAt(x, y));
  }
}

// A ROP2 code less one lists the result bit for each (pen bit, destination bit) at 2 * pen + destination.
COLORREF ModelRop2(int rop, COLORREF pen, COLORREF dst) {
  const unsigned table = static_cast<unsigned>(rop - 1);
  COLORREF result = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const unsigned p = (pen >> bit) & 1, d = (dst >> bit) & 1;
    result |= static_cast<COLORREF>((table >> (2 * p + d)) & 1) << bit;
  }
  return result;
}

HRGN MakeRegion(const std::string& shape) {
  if (shape == "none") return nullptr;
  if (shape == "rect") return CreateRectRgn(3, 2, 21, 13);
  if (shape == "ellipse") return CreateEllipticRgn(1, 1, 27, 16);
  // Two overlapping rectangles less their overlap: bands with two spans.
  HRGN a = CreateRectRgn(0, 0, 17, 11), b = CreateRectRgn(9, 5, 29, 17), both = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(both, a, b, RGN_XOR);
  DeleteObject(a);
  DeleteObject(b);
  return both;
}

bool Inside(HRGN region, int x, int y) { return region == nullptr || PtInRegion(region, x, y); }

struct FillCase {
  const char* fill;  // "rect", "ellipse" or "pieces"
  const char* clip;  // "none", "rect", "ellipse" or "pieces"
  int rop;
};

}  // namespace

TEST(GdiClippedFill, SolidFillsChangeExactlyTheRegionWithinTheClipByTheirRop) {
  const FillCase cases[] = {
      {"rect", "none", R2_COPYPEN},       {"rect", "ellipse", R2_COPYPEN},   {"pieces", "rect", R2_COPYPEN},
      {"ellipse", "pieces", R2_COPYPEN},  {"rect", "pieces", R2_XORPEN},     {"ellipse", "none", R2_NOT},
      {"pieces", "ellipse", R2_MASKPEN},  {"rect", "rect", R2_MERGENOTPEN},  {"pieces", "none", R2_NOTCOPYPEN},
      {"ellipse", "rect", R2_WHITE},      {"rect", "pieces", R2_NOP},        {"pieces", "pieces", R2_MASKPENNOT},
  };
  const COLORREF brushColor = RGB(0xC3, 0x5A, 0x96);
  for (const FillCase& c : cases) {
    SCOPED_TRACE(std::string(c.fill) + " in " + c.clip + ", rop " + std::to_string(c.rop));
    GdiCanvas canvas(kWidth, kHeight);
    PaintBackground(canvas.dc());
    const HRGN clip = MakeRegion(c.clip), fill = MakeRegion(c.fill);
    SelectClipRgn(canvas.dc(), clip);
    SetROP2(canvas.dc(), c.rop);
    const HBRUSH brush = CreateSolidBrush(brushColor);
    ASSERT_TRUE(FillRgn(canvas.dc(), fill, brush));
    SelectClipRgn(canvas.dc(), nullptr);  // pixels outside the clip read as invalid
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF before = BackgroundAt(x, y);
        const bool painted = Inside(fill, x, y) && Inside(clip, x, y);
        ASSERT_EQ(canvas.At(x, y), painted ? ModelRop2(c.rop, brushColor, before) : before) << x << "," << y;
      }
    }
    DeleteObject(brush);
    DeleteObject(fill);
    if (clip) DeleteObject(clip);
  }
}

// Pattern brushes, inverted rectangles and styled lines: clipped, each is the
// unclipped drawing within the clip and the background outside it.
TEST(GdiClippedFill, ClippedDrawingIsTheUnclippedDrawingWithinTheClip) {
  struct DrawCase {
    const char* what;
    std::function<void(HDC)> draw;
  };
  const DrawCase draws[] = {
      {"hatched, transparent",
       [](HDC dc) {
         const HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 200, 30));
         const RECT box{2, 1, 26, 15};
         FillRect(dc, &box, brush);
         DeleteObject(brush);
       }},
      {"hatched, opaque, xor",
       [](HDC dc) {
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(1, 2, 250));
         SetROP2(dc, R2_XORPEN);
         const HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(200, 100, 30));
         const HRGN region = CreateEllipticRgn(0, 0, 29, 17);
         FillRgn(dc, region, brush);
         DeleteObject(region);
         DeleteObject(brush);
       }},
      {"inverted rectangle",
       [](HDC dc) {
         const RECT box{4, 3, 25, 16};
         InvertRect(dc, &box);
       }},
      {"dashed line with opaque gaps",
       [](HDC dc) {
         SetBkMode(dc, OPAQUE);
         SetBkColor(dc, RGB(250, 250, 0));
         const HPEN pen = CreatePen(PS_DASHDOT, 1, RGB(90, 0, 90));
         const HGDIOBJ old = SelectObject(dc, pen);
         MoveToEx(dc, 0, 8, nullptr);
         LineTo(dc, 29, 8);
         LineTo(dc, 0, 0);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"gradients across and down",
       [](HDC dc) {
         TRIVERTEX vertices[4] = {{26, 15, 0x1200, 0xFF00, 0x3400, 0},
                                  {1, 2, 0xFF00, 0x0100, 0x8000, 0},
                                  {10, 0, 0, 0, 0, 0},
                                  {20, 17, 0xFFFF, 0x8000, 0xFFFF, 0}};
         GRADIENT_RECT across{0, 1}, down{2, 3};
         GradientFill(dc, vertices, 4, &across, 1, GRADIENT_FILL_RECT_H);
         GradientFill(dc, vertices, 4, &down, 1, GRADIENT_FILL_RECT_V);
       }},
      {"filled ellipse",
       [](HDC dc) {
         const HBRUSH brush = CreateSolidBrush(RGB(40, 80, 120));
         const HGDIOBJ old = SelectObject(dc, brush);
         Ellipse(dc, 2, 1, 27, 16);
         SelectObject(dc, old);
         DeleteObject(brush);
       }},
  };
  for (const DrawCase& draw : draws) {
    for (const char* clipShape : {"rect", "ellipse", "pieces"}) {
      SCOPED_TRACE(std::string(draw.what) + " in " + clipShape);
      GdiCanvas whole(kWidth, kHeight), clipped(kWidth, kHeight);
      PaintBackground(whole.dc());
      PaintBackground(clipped.dc());
      draw.draw(whole.dc());
      const HRGN clip = MakeRegion(clipShape);
      SelectClipRgn(clipped.dc(), clip);
      draw.draw(clipped.dc());
      SelectClipRgn(clipped.dc(), nullptr);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          ASSERT_EQ(clipped.At(x, y), Inside(clip, x, y) ? whole.At(x, y) : BackgroundAt(x, y)) << x << "," << y;
        }
      }
      DeleteObject(clip);
    }
  }
}
