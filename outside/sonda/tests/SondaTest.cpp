#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SceneEncoder.h"
#include "VoiceCodec.h"
#include "sonda.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(Sonda, DecodesRawG711AToWav) {
  const auto folder = std::filesystem::temp_directory_path() / ("sonda-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto input = folder / "talk.711";
  mediawire::VoiceCodec codec(10);
  ASSERT_TRUE(codec.Ok());
  const std::string coded = codec.Encode(qorvisim::ToneSamples(440, 0, 8000));
  std::ofstream(input, std::ios::binary).write(coded.data(), static_cast<std::streamsize>(coded.size()));
  const auto output = folder / "out";
  ASSERT_EQ(SONDA_DecoderFile(Wide(input.string()).c_str(), Wide(output.string()).c_str(), 128), 0);
  const std::string wav = (output / "talk.wav").string();
  AVFormatContext* opened = nullptr;
  ASSERT_EQ(avformat_open_input(&opened, wav.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(opened, nullptr), 0);
  EXPECT_EQ(opened->streams[0]->codecpar->codec_id, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(opened->streams[0]->codecpar->sample_rate, 8000);
  EXPECT_NEAR(double(opened->duration) / AV_TIME_BASE, 1.0, 0.05);
  avformat_close_input(&opened);
  EXPECT_NE(SONDA_DecoderFile(Wide((folder / "missing.711").string()).c_str(), Wide(output.string()).c_str(), 128), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
