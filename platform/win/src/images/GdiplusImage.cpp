#include <cstring>

#include "GdiplusEncoders.h"
#include "ImageFrames.h"
#include "gdiplus.h"
#include "objbase.h"

namespace Gdiplus {
namespace {

constexpr ULONG kStreamChunk = 64 * 1024;
constexpr size_t kMaxStreamBytes = size_t(1) << 28;
constexpr int kDefaultJpegQuality = 75;

std::optional<std::vector<uint8_t>> ReadStream(IStream* stream) {
  std::vector<uint8_t> bytes;
  for (;;) {
    const size_t start = bytes.size();
    if (start >= kMaxStreamBytes) return std::nullopt;
    bytes.resize(start + kStreamChunk);
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes.data() + start, kStreamChunk, &read);
    bytes.resize(start + std::min(read, kStreamChunk));
    if (FAILED(hr)) return std::nullopt;
    if (read < kStreamChunk) return bytes;
  }
}

std::unique_ptr<qw::ImageFrames> Decode(const std::optional<std::vector<uint8_t>>& bytes, Status* status) {
  if (!bytes) {
    *status = FileNotFound;
    return nullptr;
  }
  auto decoded = qw::DecodeImage(*bytes);
  if (!decoded) {
    *status = UnknownImageFormat;
    return nullptr;
  }
  *status = Ok;
  return std::make_unique<qw::ImageFrames>(qw::ImageFrames{std::move(*decoded), 0, {}});
}

const GUID& DimensionOf(const qw::ImageFrames& frames) {
  return frames.picture.format == qw::ImageFormat::Gif ? FrameDimensionTime : FrameDimensionPage;
}

int JpegQuality(const EncoderParameters* parameters) {
  if (!parameters) return kDefaultJpegQuality;
  for (UINT i = 0; i < parameters->Count; ++i) {
    const EncoderParameter& p = parameters->Parameter[i];
    if (p.Guid == EncoderQuality && p.Type == EncoderParameterValueTypeLong && p.NumberOfValues >= 1 && p.Value) {
      return int(*static_cast<const ULONG*>(p.Value));
    }
  }
  return kDefaultJpegQuality;
}

std::vector<uint8_t> Encode(const qw::ArgbImage& picture, qw::EncoderKind kind, const EncoderParameters* parameters) {
  switch (kind) {
    case qw::EncoderKind::Bmp: return qw::EncodeBmp(picture);
    case qw::EncoderKind::Png: return qw::EncodePng(picture);
    case qw::EncoderKind::Jpeg: return qw::EncodeJpeg(picture, JpegQuality(parameters));
  }
  return {};
}

}  // namespace

Image::Image() = default;

Image::Image(std::unique_ptr<qw::ImageFrames> frames) : frames_(std::move(frames)) {}

Image::Image(const WCHAR* filename, BOOL) {
  if (!filename) {
    Record(InvalidParameter);
    return;
  }
  Status status = Ok;
  frames_ = Decode(qw::ReadImageFile(filename), &status);
  Record(status);
}

Image::Image(IStream* stream, BOOL) {
  if (!stream) {
    Record(InvalidParameter);
    return;
  }
  Status status = Ok;
  frames_ = Decode(ReadStream(stream), &status);
  Record(status == FileNotFound ? Win32Error : status);
}

Image::~Image() = default;

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
  return new Image(filename, useEmbeddedColorManagement);
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement) {
  return new Image(stream, useEmbeddedColorManagement);
}

Image* Image::Clone() {
  if (!frames_) {
    Record(InvalidParameter);
    return nullptr;
  }
  auto copy = std::make_unique<qw::ImageFrames>(*frames_);
  copy->lock = qw::LockedArea{};
  return new Image(std::move(copy));
}

void Image::Adopt(std::unique_ptr<qw::ImageFrames> frames) { frames_ = std::move(frames); }

Status Image::Record(Status status) {
  if (status != Ok) lastStatus_ = status;
  return status;
}

template <typename Value>
Value Image::Failed(Status status, Value value) {
  Record(status);
  return value;
}

Status Image::GetLastStatus() {
  const Status status = lastStatus_;
  lastStatus_ = Ok;
  return status;
}

UINT Image::GetWidth() {
  if (!frames_) return Failed(InvalidParameter, 0);
  return UINT(frames_->Current().width);
}

UINT Image::GetHeight() {
  if (!frames_) return Failed(InvalidParameter, 0);
  return UINT(frames_->Current().height);
}

ImageType Image::GetType() {
  if (!frames_) return Failed(InvalidParameter, ImageTypeUnknown);
  return ImageTypeBitmap;
}

PixelFormat Image::GetPixelFormat() {
  if (!frames_) return Failed(InvalidParameter, 0);
  return frames_->picture.bitsPerPixel == 24 ? PixelFormat24bppRGB : PixelFormat32bppARGB;
}

Status Image::GetRawFormat(GUID* format) {
  if (!frames_ || !format) return Record(InvalidParameter);
  switch (frames_->picture.format) {
    case qw::ImageFormat::Bmp: *format = ImageFormatBMP; break;
    case qw::ImageFormat::Png: *format = ImageFormatPNG; break;
    case qw::ImageFormat::Jpeg: *format = ImageFormatJPEG; break;
    case qw::ImageFormat::Gif: *format = ImageFormatGIF; break;
    case qw::ImageFormat::Icon: *format = ImageFormatIcon; break;
  }
  return Ok;
}

UINT Image::GetFrameDimensionsCount() {
  if (!frames_) return Failed(InvalidParameter, 0);
  return 1;
}

Status Image::GetFrameDimensionsList(GUID* dimensionIDs, UINT count) {
  if (!frames_ || !dimensionIDs || count < 1) return Record(InvalidParameter);
  dimensionIDs[0] = DimensionOf(*frames_);
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimensionID) {
  if (!frames_ || !dimensionID || *dimensionID != DimensionOf(*frames_)) return Failed(InvalidParameter, 0);
  return UINT(frames_->picture.frames.size());
}

Status Image::SelectActiveFrame(const GUID* dimensionID, UINT frameIndex) {
  if (!frames_ || !dimensionID || *dimensionID != DimensionOf(*frames_)) return Record(InvalidParameter);
  if (frameIndex >= frames_->picture.frames.size()) return Record(InvalidParameter);
  if (frames_->lock.active) return Record(WrongState);
  frames_->active = frameIndex;
  return Ok;
}

UINT Image::GetPropertyItemSize(PROPID propId) {
  if (!frames_) return Failed(InvalidParameter, 0);
  if (propId != PropertyTagFrameDelay || frames_->picture.delays.empty()) return Failed(PropertyNotFound, 0);
  return UINT(sizeof(PropertyItem) + frames_->picture.delays.size() * sizeof(uint32_t));
}

Status Image::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer) {
  if (!frames_ || !buffer) return Record(InvalidParameter);
  const UINT needed = GetPropertyItemSize(propId);
  if (needed == 0) return Record(PropertyNotFound);
  if (propSize < needed) return Record(InvalidParameter);
  const auto& delays = frames_->picture.delays;
  auto* values = reinterpret_cast<uint8_t*>(buffer) + sizeof(PropertyItem);
  std::memcpy(values, delays.data(), delays.size() * sizeof(uint32_t));
  buffer->id = propId;
  buffer->length = ULONG(delays.size() * sizeof(uint32_t));
  buffer->type = PropertyTagTypeLong;
  buffer->value = values;
  return Ok;
}

Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* encoderParams) {
  if (!frames_ || !filename || !clsidEncoder) return Record(InvalidParameter);
  const auto kind = qw::FindEncoder(*clsidEncoder);
  if (!kind) return Record(FileNotFound);
  const std::vector<uint8_t> bytes = Encode(frames_->Current(), *kind, encoderParams);
  if (bytes.empty()) return Record(GenericError);
  return qw::WriteImageFile(filename, bytes) ? Ok : Record(Win32Error);
}

Status Image::Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* encoderParams) {
  if (!frames_ || !stream || !clsidEncoder) return Record(InvalidParameter);
  const auto kind = qw::FindEncoder(*clsidEncoder);
  if (!kind) return Record(FileNotFound);
  const std::vector<uint8_t> bytes = Encode(frames_->Current(), *kind, encoderParams);
  if (bytes.empty()) return Record(GenericError);
  ULONG written = 0;
  const HRESULT hr = stream->Write(bytes.data(), ULONG(bytes.size()), &written);
  return SUCCEEDED(hr) && written == bytes.size() ? Ok : Record(Win32Error);
}

}  // namespace Gdiplus
