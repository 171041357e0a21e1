#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "FfmpegPtr.h"
#include "PictureConvert.h"
#include "PlayHandles.h"
#include "framix.h"
#include "qw/Format.h"
#include "qw/Paths.h"

namespace framix {
namespace {

// The largest picture the system's streams carry, either way round. A few
// bytes of parameter sets may declare far more; the decoder refuses such a
// picture before it allocates for it.
constexpr int kMaxLongSide = 4096;
constexpr int kMaxShortSide = 2304;

bool FitsTheStreams(int width, int height) {
  return std::max(width, height) <= kMaxLongSide && std::min(width, height) <= kMaxShortSide;
}

CodecContextPtr OpenH264Decoder() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return nullptr;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  context->max_pixels = static_cast<int64_t>(kMaxLongSide) * kMaxShortSide;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// Feeds the whole frame, then drains the decoder for its first picture.
FramePtr DecodeFirstPicture(AVCodecContext* context, const char* data, int length) {
  std::vector<uint8_t> padded(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(padded.data(), data, length);
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!packet || !frame) return nullptr;
  packet->data = padded.data();
  packet->size = length;
  if (avcodec_send_packet(context, packet.get()) < 0) return nullptr;
  avcodec_send_packet(context, nullptr);
  if (avcodec_receive_frame(context, frame.get()) < 0) return nullptr;
  if (frame->width <= 0 || frame->height <= 0 || !FitsTheStreams(frame->width, frame->height)) return nullptr;
  return frame;
}

}  // namespace

std::string NativePathOfAnsi(const char* ansiPath) {
  return qw::ToNativePath(qw::AnsiToWideText(ansiPath, std::strlen(ansiPath)));
}

// libswscale's vector code may write past a row's last pixel, so it converts into a
// picture FFmpeg allocated with its padding; the rows are then copied out tight.
bool ConvertToBgr(const AVFrame& frame, Picture& picture) {
  ScalerPtr scaler(
      sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                     AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return false;
  FramePtr bgr(av_frame_alloc());
  if (!bgr) return false;
  bgr->format = AV_PIX_FMT_BGR24;
  bgr->width = frame.width;
  bgr->height = frame.height;
  if (av_frame_get_buffer(bgr.get(), 0) < 0) return false;
  if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, bgr->data, bgr->linesize) != frame.height) {
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(frame.width) * 3;
  picture.width = frame.width;
  picture.height = frame.height;
  picture.bgr.resize(rowBytes * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(picture.bgr.data() + rowBytes * y, bgr->data[0] + static_cast<ptrdiff_t>(bgr->linesize[0]) * y,
                rowBytes);
  }
  return true;
}

}  // namespace framix

FRAMIX_API int FRAMIX_IFrameToBMP(int decoder, const char* data, int length, const char* bmpPath) {
  if (!framix::IsOpenHandle(decoder) || !data || length <= 0 || !bmpPath) return -1;
  av_log_set_level(AV_LOG_QUIET);
  auto context = framix::OpenH264Decoder();
  if (!context) return -1;
  auto frame = framix::DecodeFirstPicture(context.get(), data, length);
  framix::Picture picture;
  if (!frame || !framix::ConvertToBgr(*frame, picture)) return -1;
  return framix::WriteBmpFile(framix::NativePathOfAnsi(bmpPath), picture) ? 0 : -1;
}
