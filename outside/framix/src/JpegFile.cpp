#include "JpegFile.h"

#include <cstdio>

#include <jpeglib.h>

namespace framix {

bool WriteJpegFile(const std::string& nativePath, const Picture& picture, int quality) {
  FILE* out = std::fopen(nativePath.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  jpeg_stdio_dest(&compressor, out);
  compressor.image_width = picture.width;
  compressor.image_height = picture.height;
  compressor.input_components = 3;
  compressor.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, quality, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  while (compressor.next_scanline < compressor.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.bgr.data() + static_cast<size_t>(compressor.next_scanline) *
                                                                picture.width * 3);
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  return std::fclose(out) == 0;
}

}  // namespace framix
