/*
 * Sets up the pixel storage behind bitmaps and keeps DIB bits in step with it. Device bitmaps draw
 * in a 32-bit pixel array whatever their stated depth, and 32-bit BI_RGB sections draw straight
 * into their bits. Other sections draw in an array that BeginAccess decodes from the bits and
 * EndAccess encodes back, so drawing must lie between the two calls.
 */
#include "Bitmap.h"

#include <algorithm>
#include <cstring>

namespace qw::gdi {

namespace {

// Panes drawn off-screen make and drop a bitmap of their size at every paint.
// Fresh memory costs a page fault every 4 KB, and those wait while the other
// threads map and unmap memory: the pixels of the largest bitmap a thread
// dropped are kept for its next one.
constexpr size_t kKeptPixelsMin = 256 * 1024;
// Both limits count pixels of four bytes, so arrays from 1 MB to 64 MB are kept: 1024 x 1024
// qualifies, 400 x 400 does not.
constexpr size_t kKeptPixelsMax = 16 * 1024 * 1024;
// A plain bool has no destructor, so it can still be read at thread exit after t_kept is gone,
// when a late bitmap may yet be dropped.
thread_local bool t_keptPixelsGone = false;
struct KeptPixels {
  std::vector<uint32_t> pixels;
  ~KeptPixels() { t_keptPixelsGone = true; }
};
thread_local KeptPixels t_kept;

}  // namespace

Bitmap::~Bitmap() {
  const size_t capacity = pixels_.capacity();
  if (t_keptPixelsGone || capacity < kKeptPixelsMin || capacity > kKeptPixelsMax) return;
  // The smaller array ends up in pixels_ and is freed with this bitmap.
  if (capacity > t_kept.pixels.capacity()) t_kept.pixels.swap(pixels_);
}

std::shared_ptr<Bitmap> Bitmap::CreateDevice(int width, int height, int bitsPerPixel) {
  std::shared_ptr<Bitmap> bitmap(new Bitmap);
  width = std::max(width, 1);
  height = std::max(height, 1);
  bitmap->bitsPerPixel_ = bitsPerPixel;
  const bool mono = bitsPerPixel == 1;
  const size_t count = static_cast<size_t>(width) * height;
  if (count >= kKeptPixelsMin && !t_keptPixelsGone && t_kept.pixels.capacity() >= count) {
    bitmap->pixels_.swap(t_kept.pixels);
  }
  // Overwrites whatever a reused array held, without allocating since its capacity suffices. It
  // must come before SetPixels, which needs the final address.
  bitmap->pixels_.assign(count, mono ? 0xFF000000u : 0u);
  bitmap->SetPixels(reinterpret_cast<uint8_t*>(bitmap->pixels_.data()), static_cast<ptrdiff_t>(width) * 4, width,
                    height);
  bitmap->SetMono(mono);
  return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::CreateDibSection(const BITMAPINFO* info, void** bits) {
  if (!info || !DibCodec::IsSupported(info->bmiHeader)) return nullptr;
  std::shared_ptr<Bitmap> bitmap(new Bitmap);
  const auto& header = info->bmiHeader;
  // A palette has four bytes per colour, so 8 bits give 4 << 8 = 1024 bytes; BI_BITFIELDS has
  // three 4-byte masks instead.
  const size_t colourBytes = header.biBitCount <= 8 ? 4u << header.biBitCount
                             : header.biCompression == BI_BITFIELDS ? 12u
                                                                    : 0u;
  const auto* raw = reinterpret_cast<const uint8_t*>(info);
  // Copied so that the codec and FillDibSection work from the bitmap's own header.
  bitmap->dibInfo_.assign(raw, raw + header.biSize + colourBytes);
  auto* copy = reinterpret_cast<BITMAPINFO*>(bitmap->dibInfo_.data());
  copy->bmiHeader.biSizeImage = 0;
  bitmap->dib_.emplace(copy);
  const DibCodec& codec = *bitmap->dib_;
  bitmap->dibBits_.assign(codec.ImageBytes(), 0);
  bitmap->bitsPerPixel_ = header.biBitCount;
  bitmap->direct_ = header.biBitCount == 32 && header.biCompression == BI_RGB;
  const int width = codec.Width();
  const int height = codec.Height();
  if (bitmap->direct_) {
    const ptrdiff_t stride = static_cast<ptrdiff_t>(codec.RowBytes());
    uint8_t* top = bitmap->dibBits_.data() + codec.RowOffset(0);
    // Bottom-up bits hold the top row last, so the surface starts there and steps backwards: three
    // rows of 8 bytes lie at offsets 16, 8 and 0.
    bitmap->SetPixels(top, codec.BottomUp() ? -stride : stride, width, height);
  } else {
    bitmap->pixels_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    bitmap->SetPixels(reinterpret_cast<uint8_t*>(bitmap->pixels_.data()), static_cast<ptrdiff_t>(width) * 4, width,
                      height);
  }
  if (bits) *bits = bitmap->dibBits_.data();
  return bitmap;
}

// Nothing is copied, so the bits must outlive the view. The const is cast away only to fit
// SetPixels; the view is meant for reading.
std::shared_ptr<Bitmap> Bitmap::ViewOfDib(const BITMAPINFO* info, const void* bits) {
  if (!info || !bits || !DibCodec::IsSupported(info->bmiHeader)) return nullptr;
  if (info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB) return nullptr;
  std::shared_ptr<Bitmap> bitmap(new Bitmap);
  const DibCodec codec(info);
  const auto stride = static_cast<ptrdiff_t>(codec.RowBytes());
  auto* top = const_cast<uint8_t*>(static_cast<const uint8_t*>(bits)) + codec.RowOffset(0);
  bitmap->SetPixels(top, codec.BottomUp() ? -stride : stride, codec.Width(), codec.Height());
  return bitmap;
}

void Bitmap::FillBitmapInfo(BITMAP* out) {
  *out = BITMAP{};
  out->bmWidth = Width();
  out->bmHeight = Height();
  out->bmPlanes = 1;
  out->bmBitsPixel = static_cast<WORD>(bitsPerPixel_);
  if (dib_) {
    out->bmWidthBytes = static_cast<LONG>(dib_->RowBytes());
    out->bmBits = dibBits_.data();
  } else {
    // Rows are padded to 16 bits: 10 pixels at 1 bit give (10 + 15) / 16 * 2 = 2 bytes.
    out->bmWidthBytes = ((Width() * bitsPerPixel_ + 15) / 16) * 2;
  }
}

void Bitmap::FillDibSection(DIBSECTION* out) {
  *out = DIBSECTION{};
  FillBitmapInfo(&out->dsBm);
  if (!dib_) return;
  std::memcpy(&out->dsBmih, dibInfo_.data(), sizeof(BITMAPINFOHEADER));
  out->dsBmih.biSizeImage = static_cast<DWORD>(dib_->ImageBytes());
}

// Decoding again on each access picks up what the program wrote into the bits since the last one.
void Bitmap::BeginAccess() {
  if (!dib_ || direct_) return;
  for (int y = 0; y < Height(); ++y) dib_->DecodeRow(dibBits_.data() + dib_->RowOffset(y), Row(y));
}

void Bitmap::EndAccess() {
  Surface::EndAccess();
  if (!dib_ || direct_) return;
  for (int y = 0; y < Height(); ++y) dib_->EncodeRow(Row(y), dibBits_.data() + dib_->RowOffset(y));
}

}  // namespace qw::gdi
