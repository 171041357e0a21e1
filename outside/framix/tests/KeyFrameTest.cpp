// A key frame turned into a bitmap: pictures the system's streams can carry
// are written, larger ones are refused, whatever their parameter sets say.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "SceneEncoder.h"
#include "framix.h"

namespace {

std::string KeyFrame(int width, int height) {
  qorvisim::SceneRequest request;
  request.plate = "K1";
  request.width = width;
  request.height = height;
  request.frames = 1;
  request.gop = 1;
  std::string error;
  auto clip = qorvisim::EncodeScene(request, &error);
  EXPECT_TRUE(clip) << error;
  return clip && !clip->video.empty() ? clip->video.front().data : std::string();
}

TEST(KeyFrame, PicturesLargerThanTheStreamsAreRefused) {
  int decoder = 0;
  ASSERT_EQ(FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &decoder), 0);
  const std::string bmp =
      (std::filesystem::temp_directory_path() / ("keyframe-" + std::to_string(::getpid()) + ".bmp")).string();
  struct Case {
    int width;
    int height;
    bool written;
  } cases[] = {{96, 64, true}, {2304, 64, true}, {4112, 32, false}, {32, 4112, false}, {4096, 2320, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::filesystem::remove(bmp);
    const std::string frame = KeyFrame(c.width, c.height);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(FRAMIX_IFrameToBMP(decoder, frame.data(), static_cast<int>(frame.size()), bmp.c_str()),
              c.written ? 0 : -1);
    EXPECT_EQ(std::filesystem::exists(bmp), c.written);
  }
  std::filesystem::remove(bmp);
  FRAMIX_ClosePlayHandle(decoder);
}

}  // namespace
