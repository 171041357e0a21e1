#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "qw/ImageCodec.h"

namespace qw {
namespace {

struct GifInput {
  std::span<const uint8_t> bytes;
  size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  const size_t count = std::min(size_t(std::max(length, 0)), input->bytes.size() - input->position);
  std::memcpy(buffer, input->bytes.data() + input->position, count);
  input->position += count;
  return int(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

struct FrameControl {
  int delay = 0;
  int transparentIndex = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
};

GifFile OpenGif(GifInput* input) {
  int error = 0;
  return GifFile(DGifOpen(input, ReadFromMemory, &error));
}

bool SkipExtension(GifFileType* gif) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

bool SkipImage(GifFileType* gif, int* right, int* bottom) {
  if (DGifGetImageDesc(gif) != GIF_OK) return false;
  const GifImageDesc& desc = gif->Image;
  *right = std::max(*right, desc.Left + desc.Width);
  *bottom = std::max(*bottom, desc.Top + desc.Height);
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return false;
  while (block != nullptr) {
    if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// The part of the logical screen the frames of the file reach, found without
// decoding them: a file that declares a huge screen for small frames costs no
// more than its frames.
void FramesExtent(std::span<const uint8_t> bytes, int* width, int* height) {
  GifInput input{bytes, 0};
  GifFile gif = OpenGif(&input);
  int right = 0, bottom = 0;
  for (bool ok = gif != nullptr; ok;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK || record == TERMINATE_RECORD_TYPE) break;
    ok = record == IMAGE_DESC_RECORD_TYPE ? SkipImage(gif.get(), &right, &bottom)
         : record == EXTENSION_RECORD_TYPE ? SkipExtension(gif.get())
                                           : false;
  }
  *width = std::min(*width, right);
  *height = std::min(*height, bottom);
}

// Builds the shown frames one by one on the logical screen.
class GifComposer {
 public:
  GifComposer(GifFileType* gif, int width, int height) : gif_(gif), canvas_(ArgbImage::Filled(width, height, 0)) {}

  bool ReadExtension();
  bool ReadFrame();
  DecodedImage& result() { return result_; }

 private:
  bool ReadIndices(const GifImageDesc& desc, std::vector<GifPixelType>* indices);
  void Paint(const GifImageDesc& desc, const ColorMapObject& colors, const std::vector<GifPixelType>& indices);
  void Dispose(const GifImageDesc& desc, const ArgbImage& before);

  GifFileType* gif_;
  ArgbImage canvas_;
  FrameControl control_;
  DecodedImage result_{ImageFormat::Gif, 8, {}, {}};
};

bool GifComposer::ReadExtension() {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif_, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock gcb{};
    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
      control_ = FrameControl{gcb.DelayTime, gcb.TransparentColor, gcb.DisposalMode};
    }
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif_, &block) != GIF_OK) return false;
  }
  return true;
}

bool GifComposer::ReadIndices(const GifImageDesc& desc, std::vector<GifPixelType>* indices) {
  indices->assign(size_t(desc.Width) * size_t(desc.Height), 0);
  std::vector<int> rows;
  if (desc.Interlace) {
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) rows.push_back(y);
    }
  } else {
    for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
  }
  for (int y : rows) {
    if (DGifGetLine(gif_, indices->data() + size_t(y) * size_t(desc.Width), desc.Width) != GIF_OK) return false;
  }
  return true;
}

void GifComposer::Paint(const GifImageDesc& desc, const ColorMapObject& colors,
                        const std::vector<GifPixelType>& indices) {
  const int right = std::min(desc.Left + desc.Width, canvas_.width);
  const int bottom = std::min(desc.Top + desc.Height, canvas_.height);
  for (int y = desc.Top; y < bottom; ++y) {
    for (int x = desc.Left; x < right; ++x) {
      const int index = indices[size_t(y - desc.Top) * size_t(desc.Width) + size_t(x - desc.Left)];
      if (index == control_.transparentIndex || index >= colors.ColorCount) continue;
      const GifColorType& c = colors.Colors[index];
      canvas_.At(x, y) = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    }
  }
}

void GifComposer::Dispose(const GifImageDesc& desc, const ArgbImage& before) {
  if (control_.disposal == DISPOSE_PREVIOUS) {
    canvas_ = before;
  } else if (control_.disposal == DISPOSE_BACKGROUND) {
    const int right = std::min(desc.Left + desc.Width, canvas_.width);
    const int bottom = std::min(desc.Top + desc.Height, canvas_.height);
    for (int y = desc.Top; y < bottom; ++y) {
      for (int x = desc.Left; x < right; ++x) canvas_.At(x, y) = 0;
    }
  }
}

bool GifComposer::ReadFrame() {
  if (DGifGetImageDesc(gif_) != GIF_OK) return false;
  const GifImageDesc desc = gif_->Image;
  const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif_->SColorMap;
  const int64_t shownPixels = int64_t(result_.frames.size() + 1) * int64_t(canvas_.width) * canvas_.height;
  if (colors == nullptr || desc.Left < 0 || desc.Top < 0 || desc.Width <= 0 || desc.Height <= 0 ||
      desc.Width > kMaxImageSide || desc.Height > kMaxImageSide ||
      int64_t(desc.Width) * desc.Height > kMaxImagePixels || shownPixels > kMaxImagePixels) {
    return false;
  }
  std::vector<GifPixelType> indices;
  if (!ReadIndices(desc, &indices)) return false;
  const ArgbImage before = control_.disposal == DISPOSE_PREVIOUS ? canvas_ : ArgbImage{};
  Paint(desc, *colors, indices);
  result_.frames.push_back(canvas_);
  result_.delays.push_back(uint32_t(std::max(control_.delay, 0)));
  Dispose(desc, before);
  control_ = FrameControl{};
  return true;
}

}  // namespace

std::optional<DecodedImage> DecodeGif(std::span<const uint8_t> bytes) {
  GifInput input{bytes, 0};
  GifFile gif = OpenGif(&input);
  if (!gif || gif->SWidth <= 0 || gif->SHeight <= 0) return std::nullopt;
  int width = gif->SWidth, height = gif->SHeight;
  FramesExtent(bytes, &width, &height);
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxImagePixels) return std::nullopt;
  GifComposer composer(gif.get(), width, height);
  // A broken or missing end after whole frames keeps those frames.
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) != GIF_OK || record == TERMINATE_RECORD_TYPE) break;
    const bool ok = record == IMAGE_DESC_RECORD_TYPE ? composer.ReadFrame()
                    : record == EXTENSION_RECORD_TYPE ? composer.ReadExtension()
                                                      : false;
    if (!ok) break;
  }
  if (composer.result().frames.empty()) return std::nullopt;
  return std::move(composer.result());
}

}  // namespace qw
