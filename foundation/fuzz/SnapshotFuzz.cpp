// The snapshot path, chosen by the first byte: a key frame file through the
// decoder into a JPEG, and a BMP file through the picture saver.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzScratch.h"
#include "PictureHelpers.h"
#include "framix_jpeg.h"

namespace {

const std::string& ScratchName() {
  static const std::string name = FuzzScratch::Path("snapshot");
  return name;
}

void ConvertKeyFrame(const uint8_t* data, size_t size) {
  FILE* file = std::tmpfile();
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::wstring jpegPath;
  if (IFrameFileToJpeg(file, jpegPath)) {
    const std::string native(jpegPath.begin(), jpegPath.end());
    std::remove(native.c_str());
  }
  std::fclose(file);
}

void SaveBmp(const uint8_t* data, size_t size) {
  const std::string bmp = ScratchName() + ".bmp";
  const std::string jpeg = ScratchName() + ".jpg";
  if (FILE* file = std::fopen(bmp.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  FramixSaveBmpAsJpeg(std::wstring(bmp.begin(), bmp.end()).c_str(), std::wstring(jpeg.begin(), jpeg.end()).c_str(),
                      80);
  std::remove(jpeg.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    SaveBmp(data + 1, size - 1);
  } else {
    ConvertKeyFrame(data + 1, size - 1);
  }
  return 0;
}
