#include "MediaDecoder.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace framix {

bool MediaDecoder::Open(AVCodecID codecId, int sampleRate, int channels, int bitsPerCodedSample) {
  const DecoderSettings settings{codecId, sampleRate, channels, bitsPerCodedSample};
  if (context_ && settings == opened_) {
    Flush();
    return true;
  }
  Close();
  CodecContextPtr context = DecoderShelf::Take(settings);
  if (!context) context = OpenNew(settings);
  if (!context) return false;
  if (!packet_) packet_.reset(av_packet_alloc());
  if (!frame_) frame_.reset(av_frame_alloc());
  if (!packet_ || !frame_) return false;
  context_ = std::move(context);
  opened_ = settings;
  return true;
}

CodecContextPtr MediaDecoder::OpenNew(const DecoderSettings& settings) {
  const AVCodec* codec = avcodec_find_decoder(settings.codec);
  if (!codec) return nullptr;
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  context->thread_count = 1;  // each stream has its own decoder thread already
  if (settings.sampleRate > 0) {
    context->sample_rate = settings.sampleRate;
    av_channel_layout_default(&context->ch_layout, settings.channels > 0 ? settings.channels : 1);
    context->bits_per_coded_sample = settings.bitsPerCodedSample;
  }
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

void MediaDecoder::Close() {
  if (context_) DecoderShelf::Keep(opened_, std::move(context_));
}

void MediaDecoder::Flush() {
  if (context_) avcodec_flush_buffers(context_.get());
}

bool MediaDecoder::Decode(const char* data, int length, const std::function<void(AVFrame&)>& deliver) {
  if (!context_ || length <= 0) return false;
  // FFmpeg reads a little past the end of its input.
  padded_.resize(static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE);
  std::memcpy(padded_.data(), data, static_cast<size_t>(length));
  std::memset(padded_.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet_->data = padded_.data();
  packet_->size = length;
  const int sent = avcodec_send_packet(context_.get(), packet_.get());
  packet_->data = nullptr;
  packet_->size = 0;
  if (sent < 0) return false;
  while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
    deliver(*frame_);
    av_frame_unref(frame_.get());
  }
  return true;
}

}  // namespace framix
