#include "PictureHelpers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <dirent.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framix_jpeg.h"
#include "qw/Paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// One key frame of a gradient picture, as an Annex B elementary stream.
std::vector<uint8_t> EncodeKeyFrame(int width, int height) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) return {};
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  context->width = width;
  context->height = height;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 25};
  context->gop_size = 1;
  context->max_b_frames = 0;
  av_log_set_level(AV_LOG_QUIET);
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return {};

  AVFrame* frame = av_frame_alloc();
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_YUV420P;
  av_frame_get_buffer(frame, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(x + y);
  }
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      frame->data[1][y * frame->linesize[1] + x] = 128;
      frame->data[2][y * frame->linesize[2] + x] = 128;
    }
  }
  frame->pts = 0;
  std::vector<uint8_t> stream;
  AVPacket* packet = av_packet_alloc();
  avcodec_send_frame(context.get(), frame);
  avcodec_send_frame(context.get(), nullptr);
  while (avcodec_receive_packet(context.get(), packet) == 0) {
    stream.insert(stream.end(), packet->data, packet->data + packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  return stream;
}

FILE* FileWith(const std::vector<uint8_t>& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return file;
}

// Reads the picture size from the JPEG's start-of-frame marker.
bool JpegSize(const std::string& path, int& width, int& height) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> bytes(1 << 16);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  for (size_t at = 2; at + 9 < bytes.size();) {
    if (bytes[at] != 0xFF) return false;
    const uint8_t marker = bytes[at + 1];
    const size_t length = (bytes[at + 2] << 8) | bytes[at + 3];
    if (marker == 0xC0 || marker == 0xC2) {
      height = (bytes[at + 5] << 8) | bytes[at + 6];
      width = (bytes[at + 7] << 8) | bytes[at + 8];
      return true;
    }
    at += 2 + length;
  }
  return false;
}

// Temporary files of the conversion, by their prefixes.
std::vector<std::string> ConversionLeftovers() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  std::vector<std::string> found;
  DIR* dir = opendir(qw::ToNativePath(std::wstring(folder)).c_str());
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("vek", 0) == 0) found.push_back(name);
  }
  closedir(dir);
  return found;
}

}  // namespace

TEST(PictureHelpersTest, KeyFrameBecomesJpegOfItsSize) {
  const std::vector<uint8_t> stream = EncodeKeyFrame(64, 48);
  ASSERT_GE(stream.size(), 4u) << "no H.264 encoder";
  const auto before = ConversionLeftovers();
  FILE* file = FileWith(stream);
  std::wstring jpegPath;
  ASSERT_TRUE(IFrameFileToJpeg(file, jpegPath));
  std::fclose(file);
  const std::string native = qw::ToNativePath(jpegPath);
  int width = 0, height = 0;
  ASSERT_TRUE(JpegSize(native, width, height));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  std::remove(native.c_str());
  EXPECT_EQ(ConversionLeftovers(), before);
}

TEST(PictureHelpersTest, NonKeyFrameFilesFailWithoutLeftovers) {
  const auto before = ConversionLeftovers();
  const std::vector<std::vector<uint8_t>> inputs = {
      {0, 0},
      {0xFF, 0xD8, 0xFF, 0xE0, 1, 2},
      {0, 0, 0, 1, 0x67, 0x13, 0x37, 0xAB, 0xCD, 0xEF, 0x00, 0x11},
  };
  for (const auto& bytes : inputs) {
    FILE* file = FileWith(bytes);
    std::wstring jpegPath = L"unchanged";
    EXPECT_FALSE(IFrameFileToJpeg(file, jpegPath));
    EXPECT_EQ(jpegPath, L"unchanged");
    std::fclose(file);
  }
  std::wstring jpegPath;
  EXPECT_FALSE(IFrameFileToJpeg(nullptr, jpegPath));
  EXPECT_EQ(ConversionLeftovers(), before);
}

// A 24-bit BMP header with no rows behind it.
std::vector<uint8_t> BmpHeader(int32_t width, int32_t height) {
  std::vector<uint8_t> bytes(54, 0);
  const auto put = [&bytes](size_t at, uint32_t value, size_t size) { std::memcpy(&bytes[at], &value, size); };
  put(0, 0x4D42, 2);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return bytes;
}

TEST(PictureHelpersTest, SnapshotReaderRefusesHeadersItsFileCannotHold) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring bmpPath = std::wstring(folder) + L"qorvi_hostile.bmp";
  const std::wstring jpegPath = std::wstring(folder) + L"qorvi_hostile.jpg";
  const struct {
    int32_t width, height;
  } cases[] = {{1, INT_MIN}, {16384, 16384}, {16384, -6000}, {2, 1 << 20}};
  for (const auto& c : cases) {
    FILE* file = std::fopen(qw::ToNativePath(bmpPath).c_str(), "wb");
    const std::vector<uint8_t> bytes = BmpHeader(c.width, c.height);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(FramixSaveBmpAsJpeg(bmpPath.c_str(), jpegPath.c_str(), 80), 0) << c.width << "x" << c.height;
  }
  std::remove(qw::ToNativePath(bmpPath).c_str());
}

TEST(PictureHelpersTest, RectangleOrPolygonFromCoordinateTexts) {
  std::vector<tagPointD> points{{9, 9}};
  MakeRectOrPolygonPoints({L"1", L"3"}, {L"2", L"4", L"6"}, points);
  ASSERT_EQ(points.size(), 4u);
  const double expected[4][2] = {{1, 2}, {3, 2}, {3, 4}, {1, 4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].x, expected[i][0]);
    EXPECT_EQ(points[i].y, expected[i][1]);
  }
  MakeRectOrPolygonPoints({L"1", L"2", L"x"}, {L"1.5", L"2", L"3"}, points);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].y, 1.5);
  EXPECT_EQ(points[2].x, 0.0);
  MakeRectOrPolygonPoints({L"1"}, {L"1"}, points);
  EXPECT_TRUE(points.empty());
}

TEST(PictureHelpersTest, NumberListIsCutAfterTheLastWholeNumber) {
  char field[40];
  MakeNumberList(4, field, sizeof(field));
  EXPECT_STREQ(field, "1,2,3,4");
  MakeNumberList(0, field, sizeof(field));
  EXPECT_STREQ(field, "");
  MakeNumberList(16, field, sizeof(field));
  EXPECT_EQ(std::string(field).size(), 38u);
  MakeNumberList(17, field, sizeof(field));
  EXPECT_STREQ(field, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
}
