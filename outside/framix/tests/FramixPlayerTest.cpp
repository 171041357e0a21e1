#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "SceneEncoder.h"
#include "VoiceCodec.h"
#include "StreamHeader.h"
#include "framix.h"
#include "framix_testhook.h"
#include "qt/Pump.h"
#include "qt/Screenshot.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

const qorvisim::SceneClip& Clip() {
  static std::shared_ptr<const qorvisim::SceneClip> clip = [] {
    qorvisim::SceneRequest request;
    request.plate = "A12345";
    request.width = kWidth;
    request.height = kHeight;
    request.frames = 10;
    request.gop = 5;
    std::string error;
    auto made = qorvisim::EncodeScene(request, &error);
    EXPECT_TRUE(made) << error;
    return made;
  }();
  return *clip;
}

struct Shown {
  std::atomic<int> calls{0};
  std::atomic<int> width{0};
  std::atomic<int> height{0};
  std::atomic<bool> hadDc{false};
};

void OnDisplay(HDC hdc, int width, int height, int, int, int, int, void* user) {
  auto* shown = static_cast<Shown*>(user);
  shown->width = width;
  shown->height = height;
  shown->hadDc = shown->hadDc || hdc != nullptr;
  ++shown->calls;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class FramixPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = L"FramixTestWindow";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"FramixTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 2 * kWidth, 2 * kHeight,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window_);
    qt::PumpUntilIdle();
    ASSERT_EQ(FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &decoder_), 0);
    ASSERT_NE(decoder_, 0);
  }
  void TearDown() override {
    FRAMIX_SetDisplayCallBack(decoder_, nullptr, nullptr);
    FRAMIX_ClosePlayHandle(decoder_);
    DestroyWindow(window_);
    qt::PumpUntilIdle();
  }

  void Open(int bufferBytes = 2 << 20) {
    ASSERT_EQ(FRAMIX_OpenStream(decoder_, 0, 0, bufferBytes, 0), 0);
    FRAMIX_SetPlayWnd(decoder_, window_);
    FRAMIX_SetDisplayCallBack(decoder_, &shown_, &OnDisplay);
  }
  int InputHeader(uint16_t audio = mediawire::kAudioG711A) {
    const auto header = mediawire::MakeStreamHeader(mediawire::kVideoH264, kWidth, kHeight, 25, audio);
    return FRAMIX_InputFrameData(decoder_, reinterpret_cast<const char*>(&header), sizeof(header),
                                 FRAMIX_FRAME_HEADER, 0, 0);
  }
  int InputVideo(size_t index) {
    const auto& frame = Clip().video[index];
    return FRAMIX_InputFrameData(decoder_, frame.data.data(), static_cast<int>(frame.data.size()),
                                 frame.key ? FRAMIX_FRAME_VIDEO_I : FRAMIX_FRAME_VIDEO_P, int(index * 40), 0);
  }
  void WaitIdle() { ASSERT_EQ(FramixHookWaitIdle(decoder_, 20000), 1); }
  std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + name)).string();
  }

  HWND window_ = nullptr;
  int decoder_ = 0;
  Shown shown_;
};

TEST_F(FramixPlayerTest, DecodesAndDrawsIntoThePlayWindow) {
  Open();
  ASSERT_EQ(InputHeader(), 0);
  for (size_t i = 0; i < Clip().video.size(); ++i) ASSERT_EQ(InputVideo(i), 0);
  WaitIdle();
  EXPECT_EQ(FramixHookPicturesDecoded(decoder_), static_cast<int>(Clip().video.size()));
  EXPECT_EQ(shown_.calls.load(), static_cast<int>(Clip().video.size()));
  EXPECT_EQ(shown_.width.load(), kWidth);
  EXPECT_EQ(shown_.height.load(), kHeight);
  EXPECT_TRUE(shown_.hadDc.load());
  // The black background is covered by the scene's colour field.
  EXPECT_NE(qt::PixelAt(window_, kWidth, kHeight / 4), RGB(0, 0, 0));
}

// Windows of any size, smaller or larger than the picture, are covered
// wholly by it, in its colours.
TEST_F(FramixPlayerTest, PictureCoversWindowsOfEverySize) {
  struct Size {
    int width, height;
  } sizes[] = {{kWidth, kHeight},         {kWidth / 2, kHeight / 2},     {kWidth / 2 - 1, kHeight / 2},
               {kWidth / 2 - 1, kHeight / 2 - 1}, {kWidth / 3, kHeight / 3}, {kWidth / 4, kHeight / 4},
               {kWidth * 3 / 2, kHeight * 3 / 2}, {kWidth - 3, kHeight / 2}};
  Open();
  InputHeader();
  constexpr COLORREF kUncovered = RGB(255, 0, 255);
  double reference[3] = {};
  for (const Size& size : sizes) {
    SetWindowPos(window_, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
    qt::PumpUntilIdle();
    HDC hdc = GetDC(window_);
    HBRUSH brush = CreateSolidBrush(kUncovered);
    const RECT all{0, 0, size.width, size.height};
    FillRect(hdc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(window_, hdc);
    InputVideo(0);
    WaitIdle();
    double mean[3] = {};
    int uncovered = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const COLORREF pixel = qt::PixelAt(window_, x, y);
        uncovered += pixel == kUncovered;
        mean[0] += GetRValue(pixel);
        mean[1] += GetGValue(pixel);
        mean[2] += GetBValue(pixel);
      }
    }
    EXPECT_EQ(uncovered, 0) << size.width << "x" << size.height;
    for (int c = 0; c < 3; ++c) {
      mean[c] /= size.width * size.height;
      if (&size == &sizes[0]) reference[c] = mean[c];
      EXPECT_NEAR(mean[c], reference[c], 12) << size.width << "x" << size.height << " channel " << c;
    }
  }
}

// OSD lines are drawn over every picture at the picture's scale; a line
// changed or cleared between pictures shows from the next picture on.
TEST_F(FramixPlayerTest, OsdLinesFollowTheirLatestText) {
  constexpr COLORREF kOsd = RGB(255, 0, 255);
  Open();
  InputHeader();
  const auto osdPixels = [&] {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) count += qt::PixelAt(window_, x, y) == kOsd;
    }
    return count;
  };
  struct Step {
    const char* text;
    bool shown;
  } steps[] = {{"WWWW", true}, {"", false}, {"MMMMMM", true}};
  size_t frame = 0;
  for (const Step& step : steps) {
    ASSERT_EQ(FRAMIX_ShowOSDText(decoder_, 0, step.text, 4, 4, 0, static_cast<int>(kOsd)), 0);
    InputVideo(frame++);
    WaitIdle();
    EXPECT_EQ(osdPixels() > 0, step.shown) << '"' << step.text << '"';
  }
}

// The picture is written straight into the window's pixels, yet stays out
// of what the window does not show: a visible child window and the corners
// its rounded window region cuts off keep their pixels.
TEST_F(FramixPlayerTest, PictureKeepsOutOfChildWindowsAndTheCutOffCorners) {
  constexpr COLORREF kKept = RGB(255, 0, 255);
  SetWindowPos(window_, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowLongW(window_, GWL_STYLE, GetWindowLongW(window_, GWL_STYLE) | WS_CLIPCHILDREN);
  qt::PumpUntilIdle();
  HDC hdc = GetDC(window_);
  HBRUSH brush = CreateSolidBrush(kKept);
  const RECT all{0, 0, kWidth, kHeight};
  FillRect(hdc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(window_, hdc);
  HWND child = CreateWindowExW(0, L"FramixTestWindow", L"", WS_CHILD | WS_VISIBLE, 40, 20, 12, 10, window_, nullptr,
                               nullptr, nullptr);
  SetWindowRgn(window_, CreateRoundRectRgn(0, 0, kWidth, kHeight, 9, 9), FALSE);
  Open();
  InputHeader();
  InputVideo(0);
  WaitIdle();
  EXPECT_EQ(qt::PixelAt(window_, 0, 0), kKept) << "cut-off corner";
  EXPECT_EQ(qt::PixelAt(window_, kWidth - 1, kHeight - 1), kKept) << "cut-off corner";
  EXPECT_EQ(qt::PixelAt(window_, 45, 25), kKept) << "child window";
  EXPECT_NE(qt::PixelAt(window_, 30, 25), kKept) << "the picture";
  EXPECT_NE(qt::PixelAt(window_, 1, kHeight / 2), kKept) << "the picture";
  DestroyWindow(child);
}

TEST_F(FramixPlayerTest, FullBufferRefusesFramesUntilReset) {
  const int oneKey = static_cast<int>(Clip().video[0].data.size());
  Open(oneKey + 64);
  FramixHookHoldDecoding(decoder_, 1);
  ASSERT_EQ(InputVideo(0), 0);
  EXPECT_EQ(InputVideo(0), FRAMIX_ERR_BUFFER_FULL);
  ASSERT_EQ(FRAMIX_ResetStream(decoder_), 0);
  FramixHookHoldDecoding(decoder_, 0);
  WaitIdle();
  EXPECT_EQ(FramixHookPicturesDecoded(decoder_), 0);
  // After the reset a P-frame is not decoded; the next I-frame is.
  ASSERT_EQ(InputVideo(1), 0);
  WaitIdle();
  EXPECT_EQ(FramixHookPicturesDecoded(decoder_), 0);
  ASSERT_EQ(InputVideo(0), 0);
  WaitIdle();
  EXPECT_EQ(FramixHookPicturesDecoded(decoder_), 1);
}

TEST_F(FramixPlayerTest, CapturesTheShownPictureAtItsDecodedSize) {
  Open();
  const std::string bmp = TempPath("capture.bmp");
  const std::string jpeg = TempPath("capture.jpg");
  EXPECT_NE(FRAMIX_CaptureBMP(decoder_, bmp.c_str()), 0) << "nothing shown yet";
  EXPECT_NE(FRAMIX_CaptureBMP(0, bmp.c_str()), 0) << "closed decoder";
  InputHeader();
  InputVideo(0);
  WaitIdle();
  ASSERT_EQ(FRAMIX_CaptureBMP(decoder_, bmp.c_str()), 0);
  ASSERT_EQ(FRAMIX_CaptureJPEG(decoder_, jpeg.c_str()), 0);
  std::ifstream in(bmp, std::ios::binary);
  char header[26] = {};
  in.read(header, sizeof(header));
  int32_t width = 0, height = 0;
  std::memcpy(&width, header + 18, 4);
  std::memcpy(&height, header + 22, 4);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(std::abs(height), kHeight);
  EXPECT_GT(std::filesystem::file_size(jpeg), 100u);
  std::filesystem::remove(bmp);
  std::filesystem::remove(jpeg);
}

// A playback starts again for every recording, on the same play handle after
// a reset or on a new one after the last closed: the next stream is decoded
// from its own key frame at its own size, and its sound with its own codec.
TEST_F(FramixPlayerTest, TheNextStreamIsDecodedAsItsOwn) {
  qorvisim::SceneRequest request;
  request.plate = "B67890";
  request.width = 2 * kWidth;
  request.height = kHeight + 32;
  request.frames = 6;
  request.gop = 3;
  std::string error;
  const auto next = qorvisim::EncodeScene(request, &error);
  ASSERT_TRUE(next) << error;
  mediawire::VoiceCodec voice(mediawire::kAudioG726);
  ASSERT_TRUE(voice.Ok());
  const std::string coded = voice.Encode(qorvisim::ToneSamples(440, 0, voice.FrameSamples()));
  for (const bool newHandle : {false, true}) {
    SCOPED_TRACE(newHandle ? "a new handle" : "the same handle");
    Open();
    InputHeader();
    for (size_t i = 0; i < 3; ++i) ASSERT_EQ(InputVideo(i), 0);
    WaitIdle();
    if (newHandle) {
      ASSERT_EQ(FRAMIX_ClosePlayHandle(decoder_), 0);
      ASSERT_EQ(FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &decoder_), 0);
      Open();
    } else {
      ASSERT_EQ(FRAMIX_ResetStream(decoder_), 0);
    }
    const auto header =
        mediawire::MakeStreamHeader(mediawire::kVideoH264, request.width, request.height, 25, mediawire::kAudioG726);
    FRAMIX_InputFrameData(decoder_, reinterpret_cast<const char*>(&header), sizeof(header), FRAMIX_FRAME_HEADER, 0, 0);
    ASSERT_EQ(InputVideo(3), 0) << "the last stream's next picture, skipped until a key frame";
    for (size_t i = 0; i < next->video.size(); ++i) {
      const auto& frame = next->video[i];
      ASSERT_EQ(FRAMIX_InputFrameData(decoder_, frame.data.data(), static_cast<int>(frame.data.size()),
                                      frame.key ? FRAMIX_FRAME_VIDEO_I : FRAMIX_FRAME_VIDEO_P, int(i * 40), 0),
                0);
    }
    ASSERT_EQ(FRAMIX_InputFrameData(decoder_, coded.data(), int(coded.size()), FRAMIX_FRAME_AUDIO, 0, 0), 0);
    WaitIdle();
    EXPECT_EQ(FramixHookPicturesDecoded(decoder_), (newHandle ? 0 : 3) + static_cast<int>(next->video.size()));
    EXPECT_EQ(FramixHookAudioSamples(decoder_), voice.FrameSamples());
    const std::string bmp = TempPath("next.bmp");
    ASSERT_EQ(FRAMIX_CaptureBMP(decoder_, bmp.c_str()), 0);
    std::ifstream in(bmp, std::ios::binary);
    char bmpHeader[26] = {};
    in.read(bmpHeader, sizeof(bmpHeader));
    int32_t width = 0, height = 0;
    std::memcpy(&width, bmpHeader + 18, 4);
    std::memcpy(&height, bmpHeader + 22, 4);
    EXPECT_EQ(width, request.width);
    EXPECT_EQ(std::abs(height), request.height);
    std::filesystem::remove(bmp);
    ASSERT_EQ(FRAMIX_ClosePlayHandle(decoder_), 0);
    ASSERT_EQ(FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &decoder_), 0);
  }
}

TEST_F(FramixPlayerTest, ColourSettingsChangeTheDrawnPixels) {
  Open();
  InputHeader();
  InputVideo(0);
  WaitIdle();
  const COLORREF plain = qt::PixelAt(window_, 10, 10);
  ASSERT_EQ(FRAMIX_SetColorParams(decoder_, 100, 0, 0, 0, 0), 0);
  InputVideo(0);
  WaitIdle();
  const COLORREF bright = qt::PixelAt(window_, 10, 10);
  EXPECT_GT(GetRValue(bright) + GetGValue(bright) + GetBValue(bright),
            GetRValue(plain) + GetGValue(plain) + GetBValue(plain) + 100);
  int b = 0, c = 0, s = 0, h = 0;
  ASSERT_EQ(FRAMIX_SetColorParams(decoder_, 500, -500, 20, 30, 0), 0);
  ASSERT_EQ(FRAMIX_GetColorParams(decoder_, &b, &c, &s, &h), 0);
  EXPECT_EQ(b, 100) << "clamped to the range";
  EXPECT_EQ(c, -100);
  EXPECT_EQ(s, 20);
  EXPECT_EQ(h, 30);
}

TEST_F(FramixPlayerTest, DecodesEveryVoiceCodec) {
  for (uint16_t codec : {mediawire::kAudioG711A, mediawire::kAudioG711U, mediawire::kAudioG726,
                         mediawire::kAudioAdpcm}) {
    int decoder = 0;
    ASSERT_EQ(FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &decoder), 0);
    ASSERT_EQ(FRAMIX_OpenStream(decoder, 0, 0, 1 << 20, 0), 0);
    const auto header = mediawire::MakeStreamHeader(mediawire::kVideoNone, 0, 0, 25, codec);
    FRAMIX_InputFrameData(decoder, reinterpret_cast<const char*>(&header), sizeof(header), FRAMIX_FRAME_HEADER, 0, 0);
    mediawire::VoiceCodec pair(codec);
    ASSERT_TRUE(pair.Ok()) << codec;
    const std::string coded = pair.Encode(qorvisim::ToneSamples(440, 0, pair.FrameSamples()));
    ASSERT_FALSE(coded.empty()) << codec;
    ASSERT_EQ(FRAMIX_InputFrameData(decoder, coded.data(), int(coded.size()), FRAMIX_FRAME_AUDIO, 0, 0), 0);
    ASSERT_EQ(FramixHookWaitIdle(decoder, 20000), 1);
    EXPECT_GT(FramixHookAudioSamples(decoder), 0) << codec;
    FRAMIX_ClosePlayHandle(decoder);
  }
}

TEST(FramixLibrary, ConvertsNetworkFrameTypes) {
  const struct {
    int network;
    int decoder;
  } cases[] = {{1, FRAMIX_FRAME_HEADER}, {0x63643000, FRAMIX_FRAME_VIDEO_I}, {0x63643100, FRAMIX_FRAME_VIDEO_P},
               {0x63643200, FRAMIX_FRAME_AUDIO}};
  for (const auto& c : cases) {
    int type = -1;
    EXPECT_EQ(FRAMIX_GetFrmType(FRAMIX_GetDecHandle(), c.network, &type), 0);
    EXPECT_EQ(type, c.decoder);
  }
  int type = -1;
  EXPECT_NE(FRAMIX_GetFrmType(FRAMIX_GetDecHandle(), 77, &type), 0);
}

TEST(FramixLibrary, CallsOnUnknownHandlesFail) {
  EXPECT_NE(FRAMIX_InputFrameData(12345, "x", 1, FRAMIX_FRAME_VIDEO_I, 0, 0), 0);
  EXPECT_NE(FRAMIX_ResetStream(0), 0);
  EXPECT_NE(FRAMIX_ShowOSDText(0, 0, "a", 1, 1, 0, 0), 0);
  EXPECT_NE(FRAMIX_ClosePlayHandle(0), 0);
}

TEST(FramixLibrary, MakesRecordingNames) {
  SYSTEMTIME begin{2026, 3, 0, 5, 8, 9, 10, 0};
  SYSTEMTIME end{2026, 3, 0, 5, 9, 0, 0, 0};
  char name[260] = {};
  ASSERT_EQ(FRAMIX_MakeRecName(FRAMIX_GetDecHandle(), &begin, &end, 1, 2, name), 0);
  EXPECT_STREQ(name, "CH02_20260305-080910_20260305-090000_2.grec");
}

}  // namespace
