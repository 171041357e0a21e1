#include "VoiceCodec.h"

#include "FfmpegOwners.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace mediawire {
namespace {

AVCodecID AudioCodecId(uint16_t codec) {
  switch (codec) {
    case 1: return AV_CODEC_ID_ADPCM_G726;
    case 2: return AV_CODEC_ID_ADPCM_IMA_SSI;
    case 11: return AV_CODEC_ID_PCM_MULAW;
    default: return AV_CODEC_ID_PCM_ALAW;
  }
}

CodecContextPtr OpenAudio(uint16_t codec, bool encode) {
  const AVCodecID id = AudioCodecId(codec);
  const AVCodec* found = encode ? avcodec_find_encoder(id) : avcodec_find_decoder(id);
  if (!found) return nullptr;
  CodecContextPtr context(avcodec_alloc_context3(found));
  context->sample_rate = 8000;
  av_channel_layout_default(&context->ch_layout, 1);
  context->sample_fmt = AV_SAMPLE_FMT_S16;
  context->bits_per_coded_sample = 4;
  context->bit_rate = codec == 1 ? 32000 : 0;
  if (avcodec_open2(context.get(), found, nullptr) < 0) return nullptr;
  return context;
}

}  // namespace

bool IsVoiceCodec(int codec) { return codec == 1 || codec == 2 || codec == 10 || codec == 11; }

struct VoiceCodec::Impl {
  CodecContextPtr encoder;
  CodecContextPtr decoder;
  FramePtr frame{av_frame_alloc()};
  PacketPtr packet{av_packet_alloc()};
};

VoiceCodec::VoiceCodec(uint16_t codec) : impl_(std::make_unique<Impl>()) {
  impl_->encoder = OpenAudio(codec, true);
  impl_->decoder = OpenAudio(codec, false);
}

VoiceCodec::~VoiceCodec() = default;

bool VoiceCodec::Ok() const { return impl_->encoder && impl_->decoder; }

int VoiceCodec::FrameSamples() const {
  return impl_->encoder && impl_->encoder->frame_size > 0 ? impl_->encoder->frame_size : 320;
}

std::string VoiceCodec::Encode(const std::vector<int16_t>& samples) {
  std::string out;
  if (!Ok() || samples.empty()) return out;
  AVFrame* frame = impl_->frame.get();
  av_frame_unref(frame);
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = 8000;
  av_channel_layout_default(&frame->ch_layout, 1);
  frame->nb_samples = static_cast<int>(samples.size());
  if (av_frame_get_buffer(frame, 0) < 0) return out;
  std::memcpy(frame->data[0], samples.data(), samples.size() * sizeof(int16_t));
  if (avcodec_send_frame(impl_->encoder.get(), frame) < 0) return out;
  while (avcodec_receive_packet(impl_->encoder.get(), impl_->packet.get()) == 0) {
    out.append(reinterpret_cast<char*>(impl_->packet->data), impl_->packet->size);
    av_packet_unref(impl_->packet.get());
  }
  return out;
}

std::vector<int16_t> VoiceCodec::Decode(const std::string& data) {
  std::vector<int16_t> out;
  if (!Ok() || data.empty()) return out;
  std::vector<uint8_t> padded(data.begin(), data.end());
  padded.resize(data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  AVPacket* packet = impl_->packet.get();
  packet->data = padded.data();
  packet->size = static_cast<int>(data.size());
  const int sent = avcodec_send_packet(impl_->decoder.get(), packet);
  packet->data = nullptr;
  packet->size = 0;
  if (sent < 0) return out;
  while (avcodec_receive_frame(impl_->decoder.get(), impl_->frame.get()) == 0) {
    const auto* samples = reinterpret_cast<const int16_t*>(impl_->frame->data[0]);
    out.insert(out.end(), samples, samples + impl_->frame->nb_samples);
    av_frame_unref(impl_->frame.get());
  }
  return out;
}

}  // namespace mediawire
