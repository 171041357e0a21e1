#include "GdiplusEncoders.h"

#include <cstring>

#include "objbase.h"

namespace {

constexpr GUID EncoderClsid(uint32_t first) {
  return GUID{first, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

struct EncoderEntry {
  qw::EncoderKind kind;
  Gdiplus::ImageCodecInfo info;
};

constexpr DWORD kEncoderFlags = 0x00010007;  // encoder, supports bitmaps, built in

const EncoderEntry kEncoders[] = {
    {qw::EncoderKind::Bmp,
     {EncoderClsid(0x557CF400), {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
      L"Built-in BMP Codec", nullptr, L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", kEncoderFlags, 1, 0, 0, nullptr,
      nullptr}},
    {qw::EncoderKind::Jpeg,
     {EncoderClsid(0x557CF401), {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
      L"Built-in JPEG Codec", nullptr, L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", kEncoderFlags, 1, 0,
      0, nullptr, nullptr}},
    {qw::EncoderKind::Png,
     {EncoderClsid(0x557CF406), {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}},
      L"Built-in PNG Codec", nullptr, L"PNG", L"*.PNG", L"image/png", kEncoderFlags, 1, 0, 0, nullptr, nullptr}},
};
constexpr UINT kEncoderCount = UINT(sizeof(kEncoders) / sizeof(kEncoders[0]));

}  // namespace

namespace qw {

std::optional<EncoderKind> FindEncoder(const CLSID& clsid) {
  for (const EncoderEntry& entry : kEncoders) {
    if (entry.info.Clsid == clsid) return entry.kind;
  }
  return std::nullopt;
}

}  // namespace qw

namespace Gdiplus {

Status GetImageEncodersSize(UINT* numEncoders, UINT* size) {
  if (!numEncoders || !size) return InvalidParameter;
  *numEncoders = kEncoderCount;
  *size = kEncoderCount * UINT(sizeof(ImageCodecInfo));
  return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  if (!encoders || numEncoders != kEncoderCount || size < kEncoderCount * sizeof(ImageCodecInfo)) {
    return GenericError;
  }
  for (UINT i = 0; i < kEncoderCount; ++i) encoders[i] = kEncoders[i].info;
  return Ok;
}

}  // namespace Gdiplus
