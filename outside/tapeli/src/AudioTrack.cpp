#include "AudioTrack.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "StreamHeader.h"

namespace tapeli {
namespace {

constexpr int kSampleRate = 8000;
constexpr int kAacBitRate = 32000;
// A frame more than this far from where the previous one ended starts anew there.
constexpr int64_t kResyncSamples = 8000;

}  // namespace

AudioTrack::AudioTrack(uint16_t voiceCodec, bool aac)
    : voiceCodec_(voiceCodec),
      aac_(aac),
      passThrough_(!aac && (voiceCodec == mediawire::kAudioG711A || voiceCodec == mediawire::kAudioG711U)),
      decoder_(voiceCodec) {}

AudioTrack::~AudioTrack() {
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
}

bool AudioTrack::Add(AVFormatContext* output) {
  if (!passThrough_ && !decoder_.Ok()) return false;
  AVStream* stream = avformat_new_stream(output, nullptr);
  if (!stream) return false;
  stream->time_base = AVRational{1, kSampleRate};
  streamIndex_ = stream->index;
  AVCodecParameters* par = stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_AUDIO;
  par->sample_rate = kSampleRate;
  av_channel_layout_default(&par->ch_layout, 1);
  if (!aac_) {
    par->codec_id = !passThrough_                            ? AV_CODEC_ID_PCM_S16LE
                    : voiceCodec_ == mediawire::kAudioG711A ? AV_CODEC_ID_PCM_ALAW
                                                              : AV_CODEC_ID_PCM_MULAW;
    par->bits_per_coded_sample = passThrough_ ? 8 : 16;
    par->block_align = passThrough_ ? 1 : 2;
    return true;
  }
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec || !(encoder_ = avcodec_alloc_context3(codec))) return false;
  encoder_->sample_rate = kSampleRate;
  encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder_->bit_rate = kAacBitRate;
  encoder_->time_base = AVRational{1, kSampleRate};
  av_channel_layout_default(&encoder_->ch_layout, 1);
  if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(encoder_, codec, nullptr) < 0) return false;
  frame_ = av_frame_alloc();
  if (!frame_) return false;
  return avcodec_parameters_from_context(par, encoder_) >= 0;
}

bool AudioTrack::Write(AVFormatContext* output, const std::string& frame, int64_t ms) {
  if (streamIndex_ < 0 || ms < 0) return true;  // sound before the first picture has no place
  const int64_t at = ms * kSampleRate / 1000;
  if (nextSample_ < 0 || at - nextSample_ > kResyncSamples || nextSample_ - at > kResyncSamples) {
    if (aac_ && nextSample_ >= 0 && !Encode(output, false)) return false;
    pending_.clear();
    nextSample_ = at;
  }
  if (passThrough_) {
    const int64_t pts = nextSample_;
    nextSample_ += static_cast<int64_t>(frame.size());  // a byte a sample
    return WritePacket(output, reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int>(frame.size()), pts,
                       static_cast<int64_t>(frame.size()));
  }
  const std::vector<int16_t> samples = decoder_.Decode(frame);
  if (!aac_) {
    const int64_t pts = nextSample_;
    nextSample_ += static_cast<int64_t>(samples.size());
    return WritePacket(output, reinterpret_cast<const uint8_t*>(samples.data()),
                       static_cast<int>(samples.size() * sizeof(int16_t)), pts, static_cast<int64_t>(samples.size()));
  }
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  return Encode(output, false);
}

bool AudioTrack::Flush(AVFormatContext* output) { return !aac_ || streamIndex_ < 0 || Encode(output, true); }

// Feeds whole encoder frames (the rest padded with silence when flushing)
// and writes the packets the encoder gives back.
bool AudioTrack::Encode(AVFormatContext* output, bool flush) {
  const size_t size = static_cast<size_t>(encoder_->frame_size);
  if (flush && !pending_.empty()) pending_.resize((pending_.size() + size - 1) / size * size, 0);
  size_t used = 0;
  for (; pending_.size() - used >= size; used += size) {
    av_frame_unref(frame_);
    frame_->nb_samples = static_cast<int>(size);
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = kSampleRate;
    av_channel_layout_default(&frame_->ch_layout, 1);
    if (av_frame_get_buffer(frame_, 0) < 0) return false;
    auto* plane = reinterpret_cast<float*>(frame_->data[0]);
    for (size_t i = 0; i < size; ++i) plane[i] = pending_[used + i] / 32768.0f;
    frame_->pts = nextSample_;
    nextSample_ += static_cast<int64_t>(size);
    if (avcodec_send_frame(encoder_, frame_) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    while (packet && avcodec_receive_packet(encoder_, packet) == 0) {
      const bool ok = WritePacket(output, packet->data, packet->size, packet->pts, packet->duration);
      av_packet_unref(packet);
      if (!ok) break;
    }
    av_packet_free(&packet);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  if (!flush) return true;
  avcodec_send_frame(encoder_, nullptr);
  AVPacket* packet = av_packet_alloc();
  bool ok = packet != nullptr;
  while (ok && avcodec_receive_packet(encoder_, packet) == 0) {
    ok = WritePacket(output, packet->data, packet->size, packet->pts, packet->duration);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return ok;
}

bool AudioTrack::WritePacket(AVFormatContext* output, const uint8_t* data, int size, int64_t pts, int64_t samples) {
  AVPacket* packet = av_packet_alloc();
  if (!packet || av_new_packet(packet, size) < 0) {
    av_packet_free(&packet);
    return false;
  }
  std::memcpy(packet->data, data, static_cast<size_t>(size));
  AVStream* stream = output->streams[streamIndex_];
  packet->stream_index = streamIndex_;
  packet->pts = packet->dts = av_rescale_q(pts, AVRational{1, kSampleRate}, stream->time_base);
  packet->duration = av_rescale_q(samples, AVRational{1, kSampleRate}, stream->time_base);
  const bool ok = av_interleaved_write_frame(output, packet) == 0;
  av_packet_free(&packet);
  return ok;
}

}  // namespace tapeli
