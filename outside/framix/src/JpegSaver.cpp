#include <cstdio>
#include <memory>

#include "BmpFile.h"
#include "JpegFile.h"
#include "framix_jpeg.h"
#include "qw/Paths.h"

FRAMIX_API int FramixSaveBmpAsJpeg(const wchar_t* bmpPath, const wchar_t* jpegPath, int quality) {
  if (!bmpPath || !jpegPath || quality < 1 || quality > 100) return 0;
  framix::Picture picture;
  if (!framix::ReadBmpFile(qw::ToNativePath(std::wstring(bmpPath)), picture)) return 0;
  return framix::WriteJpegFile(qw::ToNativePath(std::wstring(jpegPath)), picture, quality) ? 1 : 0;
}
