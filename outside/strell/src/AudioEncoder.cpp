#include "AudioEncoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace strell {
namespace {

AVCodecID CodecId(int codec) {
  switch (codec) {
    case 1: return AV_CODEC_ID_ADPCM_G726;
    case 2: return AV_CODEC_ID_ADPCM_IMA_SSI;
    case 11: return AV_CODEC_ID_PCM_MULAW;
    default: return AV_CODEC_ID_PCM_ALAW;
  }
}

}  // namespace

bool IsVoiceCodec(int codec) { return codec == 1 || codec == 2 || codec == 10 || codec == 11; }

struct AudioEncoder::Impl {
  AVCodecContext* context = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  ~Impl() {
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
};

AudioEncoder::AudioEncoder(int codec) : impl_(std::make_unique<Impl>()) {
  const AVCodec* found = avcodec_find_encoder(CodecId(codec));
  if (!found) return;
  impl_->context = avcodec_alloc_context3(found);
  impl_->context->sample_rate = 8000;
  av_channel_layout_default(&impl_->context->ch_layout, 1);
  impl_->context->sample_fmt = AV_SAMPLE_FMT_S16;
  impl_->context->bits_per_coded_sample = 4;
  impl_->context->bit_rate = codec == 1 ? 32000 : 0;
  if (avcodec_open2(impl_->context, found, nullptr) < 0) avcodec_free_context(&impl_->context);
}

AudioEncoder::~AudioEncoder() = default;

bool AudioEncoder::Ok() const { return impl_->context && impl_->frame && impl_->packet; }

int AudioEncoder::FrameSamples() const {
  return Ok() && impl_->context->frame_size > 0 ? impl_->context->frame_size : 320;
}

std::string AudioEncoder::Encode(const std::vector<int16_t>& samples) {
  std::string out;
  if (!Ok() || samples.empty()) return out;
  AVFrame* frame = impl_->frame;
  av_frame_unref(frame);
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = 8000;
  av_channel_layout_default(&frame->ch_layout, 1);
  frame->nb_samples = static_cast<int>(samples.size());
  if (av_frame_get_buffer(frame, 0) < 0) return out;
  std::memcpy(frame->data[0], samples.data(), samples.size() * sizeof(int16_t));
  if (avcodec_send_frame(impl_->context, frame) < 0) return out;
  while (avcodec_receive_packet(impl_->context, impl_->packet) == 0) {
    out.append(reinterpret_cast<char*>(impl_->packet->data), impl_->packet->size);
    av_packet_unref(impl_->packet);
  }
  return out;
}

}  // namespace strell
