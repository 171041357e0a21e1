#include "RecordFile.h"

#include <cstring>

#include "AudioTrack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace tapeli {

std::string ParameterSets(const std::string& accessUnit, bool hevc) {
  std::string sets;
  const auto* data = reinterpret_cast<const uint8_t*>(accessUnit.data());
  const size_t size = accessUnit.size();
  size_t at = 0;
  auto nextStart = [&](size_t from) {
    for (size_t i = from; i + 3 <= size; ++i) {
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
    }
    return size;
  };
  at = nextStart(0);
  while (at < size) {
    const size_t nal = at + 3;
    size_t end = nextStart(nal);
    const size_t next = end;
    while (end > nal && data[end - 1] == 0) --end;  // the zero of a four-byte start code
    if (nal < size) {
      const int type = hevc ? (data[nal] >> 1) & 0x3F : data[nal] & 0x1F;
      const bool isSet = hevc ? (type >= 32 && type <= 34) : (type == 7 || type == 8);
      if (isSet) sets.append("\x00\x00\x00\x01", 4).append(accessUnit, nal, end - nal);
    }
    at = next;
  }
  return sets;
}

RecordFile::RecordFile() = default;

RecordFile::~RecordFile() { Close(); }

bool RecordFile::Open(const std::string& path, const char* format, bool hevc, int width, int height,
                      const std::string& parameterSets, uint16_t audioCodec) {
  if (avformat_alloc_output_context2(&output_, nullptr, format, path.c_str()) < 0 || !output_) return false;
  AVStream* stream = avformat_new_stream(output_, nullptr);
  if (!stream) return Close(), false;
  stream->time_base = AVRational{1, 1000};
  AVCodecParameters* par = stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
  par->width = width;
  par->height = height;
  par->extradata = static_cast<uint8_t*>(av_mallocz(parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!par->extradata) return Close(), false;
  std::memcpy(par->extradata, parameterSets.data(), parameterSets.size());
  par->extradata_size = static_cast<int>(parameterSets.size());
  if (audioCodec != 0) {
    audio_ = std::make_unique<AudioTrack>(audioCodec, std::strcmp(format, "mp4") == 0);
    if (!audio_->Add(output_)) audio_.reset();  // a recording without sound rather than none
  }
  if (avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Close(), false;
  if (avformat_write_header(output_, nullptr) < 0) {
    avio_closep(&output_->pb);
    return Close(), false;
  }
  return true;
}

bool RecordFile::Write(const std::string& frame, bool key, int64_t ms) {
  if (!output_ || !output_->pb) return false;
  if (firstMs_ < 0) firstMs_ = ms;
  const int64_t pts = std::max(ms - firstMs_, lastMs_ < 0 ? int64_t(0) : lastMs_ - firstMs_ + 1);
  lastMs_ = pts + firstMs_;
  AVPacket* packet = av_packet_alloc();
  if (!packet || av_new_packet(packet, static_cast<int>(frame.size())) < 0) {
    av_packet_free(&packet);
    return false;
  }
  std::memcpy(packet->data, frame.data(), frame.size());
  AVStream* stream = output_->streams[0];
  packet->stream_index = 0;
  packet->pts = packet->dts = av_rescale_q(pts, AVRational{1, 1000}, stream->time_base);
  packet->duration = 0;
  if (key) packet->flags |= AV_PKT_FLAG_KEY;
  const bool ok = av_interleaved_write_frame(output_, packet) == 0;
  av_packet_free(&packet);
  bytes_ += static_cast<int64_t>(frame.size());
  return ok;
}

bool RecordFile::WriteAudio(const std::string& frame, int64_t ms) {
  if (!output_ || !output_->pb || !audio_ || firstMs_ < 0) return true;
  return audio_->Write(output_, frame, ms - firstMs_);
}

bool RecordFile::Close() {
  if (!output_) return true;
  bool ok = true;
  if (output_->pb) {
    if (audio_) ok = audio_->Flush(output_);
    ok = av_write_trailer(output_) == 0 && ok;
    avio_closep(&output_->pb);
  }
  avformat_free_context(output_);
  output_ = nullptr;
  audio_.reset();
  return ok;
}

}  // namespace tapeli
