#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qw/Paths.h"
#include "sonda.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kOk = 0;
constexpr int kNoInput = 1;
constexpr int kNoAudio = 2;
constexpr int kNoOutput = 3;
constexpr int kDecodeFailed = 4;

// Opens the input as a container, or as raw G.711A when FFmpeg cannot tell.
AVFormatContext* OpenInput(const std::string& path) {
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) == 0) return input;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "sample_rate", "8000", 0);
  av_dict_set(&options, "ch_layout", "mono", 0);
  const int opened = avformat_open_input(&input, path.c_str(), av_find_input_format("alaw"), &options);
  av_dict_free(&options);
  return opened == 0 ? input : nullptr;
}

class WavWriter {
 public:
  ~WavWriter() { Close(); }
  bool Open(const std::string& path, int rate, const AVChannelLayout& layout) {
    if (avformat_alloc_output_context2(&output_, nullptr, "wav", path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(output_, nullptr);
    if (!stream) return false;
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = rate;
    av_channel_layout_copy(&stream->codecpar->ch_layout, &layout);
    stream->codecpar->bits_per_coded_sample = 16;
    stream->codecpar->block_align = 2 * layout.nb_channels;
    stream->time_base = AVRational{1, rate};
    if (avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    headerWritten_ = avformat_write_header(output_, nullptr) >= 0;
    return headerWritten_;
  }
  bool Write(const uint8_t* data, int samples, int channels) {
    AVPacket* packet = av_packet_alloc();
    const int bytes = samples * channels * 2;
    bool ok = packet && av_new_packet(packet, bytes) == 0;
    if (ok) {
      std::memcpy(packet->data, data, static_cast<size_t>(bytes));
      packet->pts = packet->dts = written_;
      packet->duration = samples;
      written_ += samples;
      ok = av_write_frame(output_, packet) == 0;
    }
    av_packet_free(&packet);
    return ok;
  }
  bool Close() {
    if (!output_) return true;
    bool ok = !headerWritten_ || av_write_trailer(output_) == 0;
    if (output_->pb) avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
    return ok;
  }

 private:
  AVFormatContext* output_ = nullptr;
  bool headerWritten_ = false;
  int64_t written_ = 0;
};

int Decode(AVFormatContext* input, const std::string& outputPath) {
  if (avformat_find_stream_info(input, nullptr) < 0) return kNoAudio;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (index < 0 || !codec) return kNoAudio;
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
  SwrContext* resampler = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  WavWriter wav;
  int result = avcodec_open2(decoder, codec, nullptr) == 0 ? kOk : kDecodeFailed;
  if (result == kOk && (swr_alloc_set_opts2(&resampler, &decoder->ch_layout, AV_SAMPLE_FMT_S16, decoder->sample_rate,
                                            &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0,
                                            nullptr) < 0 ||
                        swr_init(resampler) < 0)) {
    result = kDecodeFailed;
  }
  if (result == kOk && !wav.Open(outputPath, decoder->sample_rate, decoder->ch_layout)) result = kNoOutput;
  std::vector<uint8_t> pcm;
  auto drain = [&] {
    while (result == kOk && avcodec_receive_frame(decoder, frame) == 0) {
      const int channels = decoder->ch_layout.nb_channels;
      pcm.resize(static_cast<size_t>(frame->nb_samples) * channels * 2);
      uint8_t* out[1] = {pcm.data()};
      const int converted =
          swr_convert(resampler, out, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                      frame->nb_samples);
      if (converted < 0 || !wav.Write(pcm.data(), converted, channels)) result = kNoOutput;
      av_frame_unref(frame);
    }
  };
  while (result == kOk && av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder, packet) == 0) drain();
    av_packet_unref(packet);
  }
  if (result == kOk) {
    avcodec_send_packet(decoder, nullptr);
    drain();
  }
  if (!wav.Close() && result == kOk) result = kNoOutput;
  av_frame_free(&frame);
  av_packet_free(&packet);
  swr_free(&resampler);
  avcodec_free_context(&decoder);
  return result;
}

}  // namespace

SONDA_API int SONDA_DecoderFile(const wchar_t* inputPath, const wchar_t* outputFolder, int) {
  if (!inputPath || !outputFolder) return kNoInput;
  const std::string input = qw::ToNativePath(std::wstring(inputPath));
  const std::string folder = qw::ToNativePath(std::wstring(outputFolder));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder)) return kNoOutput;
  AVFormatContext* opened = OpenInput(input);
  if (!opened) return kNoInput;
  const std::string output =
      (std::filesystem::path(folder) / std::filesystem::path(input).stem()).string() + ".wav";
  const int result = Decode(opened, output);
  avformat_close_input(&opened);
  if (result != kOk) std::filesystem::remove(output, error);
  return result;
}
