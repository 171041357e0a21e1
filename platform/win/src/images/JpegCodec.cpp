#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The platform's INT32 and INT16 (seen first in every source of this library)
// are what libjpeg asks for; XMD_H tells it not to declare its own.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

#include "qw/ImageCodec.h"

namespace qw {
namespace {

// libjpeg reports fatal errors by jumping back; the functions that set the
// jump point keep every C++ object outside themselves.
struct JpegErrors {
  jpeg_error_mgr manager{};
  jmp_buf jump{};
  bool truncated = false;
};

[[noreturn]] void JumpBack(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

void NoteWarning(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

void InstallErrors(JpegErrors* errors) {
  jpeg_std_error(&errors->manager);
  errors->manager.error_exit = JumpBack;
  errors->manager.emit_message = NoteWarning;
}

struct JpegReader {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  std::vector<uint8_t> row;
};

uint32_t CmykToArgb(const uint8_t* cmyk) {
  // Such files store inverted ink amounts, so each channel is the colour times black.
  const uint32_t k = cmyk[3];
  const uint32_t r = cmyk[0] * k / 255;
  const uint32_t g = cmyk[1] * k / 255;
  const uint32_t b = cmyk[2] * k / 255;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

bool StartReading(JpegReader* reader, std::span<const uint8_t> bytes) {
  jpeg_decompress_struct* info = &reader->info;
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(info);
  const int64_t pixels = int64_t(info->output_width) * int64_t(info->output_height);
  if (pixels == 0 || pixels > kMaxImagePixels) return false;
  return jpeg_start_decompress(info) != 0;
}

// Returns false on any libjpeg error; *image is then incomplete.
bool ReadJpeg(JpegReader* reader, std::span<const uint8_t> bytes, ArgbImage* image) {
  jpeg_decompress_struct* info = &reader->info;
  if (setjmp(reader->errors.jump)) return false;
  if (!StartReading(reader, bytes)) return false;
  *image = ArgbImage::Filled(int(info->output_width), int(info->output_height), 0);
  const bool cmyk = info->out_color_space == JCS_CMYK;
  reader->row.resize(size_t(info->output_width) * 4);
  while (info->output_scanline < info->output_height) {
    const int y = int(info->output_scanline);
    uint8_t* target = cmyk ? reader->row.data() : reinterpret_cast<uint8_t*>(&image->At(0, y));
    JSAMPROW rows[] = {target};
    if (jpeg_read_scanlines(info, rows, 1) != 1) return false;
    if (cmyk) {
      for (int x = 0; x < image->width; ++x) image->At(x, y) = CmykToArgb(&reader->row[size_t(x) * 4]);
    }
  }
  jpeg_finish_decompress(info);
  return !reader->errors.truncated;
}

struct JpegWriter {
  jpeg_compress_struct info{};
  JpegErrors errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~JpegWriter() { std::free(buffer); }
};

bool WriteJpeg(JpegWriter* writer, const ArgbImage& image, int quality) {
  jpeg_compress_struct* info = &writer->info;
  if (setjmp(writer->errors.jump)) return false;
  jpeg_mem_dest(info, &writer->buffer, &writer->size);
  info->image_width = JDIMENSION(image.width);
  info->image_height = JDIMENSION(image.height);
  info->input_components = 4;
  info->in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    const uint32_t* row = image.pixels.data() + size_t(info->next_scanline) * size_t(image.width);
    JSAMPROW rows[] = {reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(row))};
    jpeg_write_scanlines(info, rows, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

std::optional<ArgbImage> DecodeJpeg(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  auto reader = std::make_unique<JpegReader>();
  InstallErrors(&reader->errors);
  reader->info.err = &reader->errors.manager;
  jpeg_create_decompress(&reader->info);
  ArgbImage image;
  const bool ok = ReadJpeg(reader.get(), bytes, &image);
  jpeg_destroy_decompress(&reader->info);
  if (!ok) return std::nullopt;
  return image;
}

std::vector<uint8_t> EncodeJpeg(const ArgbImage& image, int quality) {
  if (image.width <= 0 || image.height <= 0) return {};
  auto writer = std::make_unique<JpegWriter>();
  InstallErrors(&writer->errors);
  writer->info.err = &writer->errors.manager;
  jpeg_create_compress(&writer->info);
  const bool ok = WriteJpeg(writer.get(), image, std::clamp(quality, 0, 100));
  jpeg_destroy_compress(&writer->info);
  if (!ok || writer->buffer == nullptr) return {};
  return std::vector<uint8_t>(writer->buffer, writer->buffer + writer->size);
}

}  // namespace qw
