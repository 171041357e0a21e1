// Build-time tool of the skin: turns the PNG renderings of the SVG sources
// into the formats the program folder needs.
//   skinpack jpg <in.png> <out.jpg>
//   skinpack bmp <in.png> <out.bmp>
//   skinpack gif <delay in 1/100 s> <out.gif> <frame.png>...
//   skinpack ico <out.ico> <size.png>...   (the PNGs kept whole, with alpha)
// JPEG and BMP have no alpha: pictures are laid over white, which is also the
// transparent colour where the program keys one out.
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Decodes PNG files into flat RGB pictures and encodes those as JPEG, BMP or animated GIF, while
// the icon path skips decoding and copies the PNG bytes. Pixels lie row by row from the top, three
// bytes each and without row padding, and the encoders index them on that basis. BMP and ICO are
// built whole in memory through the little-endian helpers before their file is opened; JPEG and
// GIF are written by their libraries as they go. Failures that the code detects are thrown as
// runtime_error and end in main with code 1.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // flattened over white
};

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
  // Asking for RGBA makes libpng convert whatever the file holds, so the loop below can count on
  // four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) throw std::runtime_error("bad PNG " + path);
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(picture.width) * picture.height; i < n; ++i) {
    const unsigned alpha = rgba[i * 4 + 3];
    for (int c = 0; c < 3; ++c) {
      // Blends with white in integers, where adding 127 rounds to the nearest value. A colour
      // value of 100 at alpha 128 gives (12800 + 32385 + 127) / 255 = 177; alpha 255 keeps the
      // value and alpha 0 gives 255.
      picture.rgb[i * 3 + c] = static_cast<uint8_t>((rgba[i * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
  }
  return picture;
}

void WriteJpeg(const Picture& picture, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before the compressor is created, because creation
  // already reports through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that field is set before this call, and the quality
  // after it, since the defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const rows but only reads them when compressing. Each write moves
    // next_scanline on, which is what ends the loop.
    JSAMPROW row = const_cast<uint8_t*>(&picture.rgb[static_cast<size_t>(info.next_scanline) * picture.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out the rest of the compressed data, so it must come before fclose.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}
// Low half first, and Put16 puts the low byte first, so 0x12345678 is stored as 78 56 34 12 on any
// host.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A 24-bit bottom-up BMP.
void WriteBmp(const Picture& picture, const std::string& path) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) &
  // ~3 = 16.
  const uint32_t rowSize = (static_cast<uint32_t>(picture.width) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowSize * static_cast<uint32_t>(picture.height);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The pixels start after 54 bytes, the 14-byte file header and the 40-byte info header, hence
  // the same 54 as the data offset below.
  Put32(out, 54 + dataSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(picture.width));
  // A positive height declares the rows bottom-up, which is why the loop below starts at the last
  // row.
  Put32(out, static_cast<uint32_t>(picture.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, dataSize);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = picture.height - 1; y >= 0; --y) {
    const uint8_t* row = &picture.rgb[static_cast<size_t>(y) * picture.width * 3];
    for (int x = 0; x < picture.width; ++x) {
      // BMP stores blue, green, red, the reverse of the picture's order.
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    out.resize(out.size() + (rowSize - static_cast<uint32_t>(picture.width) * 3), 0);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose is tested first so that the file is closed even after a short write, and because
  // buffered bytes may fail to reach the disk only then.
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

using Rgb = std::array<uint8_t, 3>;

// The 256 most used colours of all frames (white always among them), so the
// frames share one palette.
std::vector<Rgb> Palette(const std::vector<Picture>& frames) {
  std::map<Rgb, size_t> counts;
  for (const Picture& frame : frames) {
    for (size_t i = 0; i < frame.rgb.size(); i += 3) ++counts[{frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]}];
  }
  std::vector<std::pair<size_t, Rgb>> byUse;
  for (const auto& [color, count] : counts) byUse.emplace_back(count, color);
  // Compares counts alone, so the order of equally frequent colours is left open; it matters only
  // for which of them make the cut at 256.
  std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // White is seeded at index 0 and skipped in the loop, so it keeps a place however rare it is and
  // does not take two.
  std::vector<Rgb> palette{{255, 255, 255}};
  for (const auto& [count, color] : byUse) {
    if (palette.size() == 256) break;
    if (color != Rgb{255, 255, 255}) palette.push_back(color);
  }
  // WriteGif reads 256 entries whatever the number of colours, so a shorter palette is filled up
  // with black.
  palette.resize(256, Rgb{0, 0, 0});
  return palette;
}

// Linear search by squared RGB distance, where -1 means that nothing has been compared yet. The
// strict comparison lets the lowest index win a tie, and a colour present in the palette is found
// at distance 0. The index fits one byte because the palette has 256 entries.
uint8_t Nearest(const std::vector<Rgb>& palette, const uint8_t* pixel) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    long distance = 0;
    for (int c = 0; c < 3; ++c) distance += (palette[i][c] - pixel[c]) * (palette[i][c] - pixel[c]);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

void WriteGif(int delay, const std::string& path, const std::vector<Picture>& frames) {
  const std::vector<Rgb> palette = Palette(frames);
  std::vector<GifColorType> colors(256);
  for (size_t i = 0; i < 256; ++i) colors[i] = {palette[i][0], palette[i][1], palette[i][2]};
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) throw std::runtime_error("cannot write " + path);
  ColorMapObject* map = GifMakeMapObject(256, colors.data());
  // The first frame sets the size for all. Its width also indexes the pixels of every later frame,
  // so the frames must be equal in size and there must be at least one.
  const int width = frames[0].width, height = frames[0].height;
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifSetGifVersion(gif, true);
  // Sub-block id 1 followed by a 16-bit repeat count, low byte first; 0 repeats the animation
  // without end.
  const unsigned char loop[] = {1, 0, 0};
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
  EGifPutExtensionBlock(gif, 3, loop);
  EGifPutExtensionTrailer(gif);
  // Kept across frames, which works because they share the palette: each distinct colour is
  // searched for once, not once per pixel.
  std::map<uint32_t, uint8_t> cache;
  for (const Picture& frame : frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    // Without a colour map of its own the frame uses the global one from the screen descriptor.
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* pixel = &frame.rgb[(static_cast<size_t>(y) * width + x) * 3];
        const uint32_t key = pixel[0] << 16 | pixel[1] << 8 | pixel[2];
        auto found = cache.find(key);
        if (found == cache.end()) found = cache.emplace(key, Nearest(palette, pixel)).first;
        row[static_cast<size_t>(x)] = found->second;
      }
      EGifPutLine(gif, row.data(), width);
    }
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

// PNG stores its numbers high byte first. The caller must make sure that four bytes exist from
// this position on.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// An icon file whose entries are the PNG files as they are.
void WriteIco(const std::string& path, const std::vector<std::string>& pngs) {
  std::vector<std::vector<uint8_t>> images;
  for (const std::string& png : pngs) {
    images.push_back(ReadFile(png));
    // The 8-byte signature and the length and type of the first chunk fill bytes 0 to 15; width
    // and height follow at 16 and 20, so 24 bytes are the least that can be read.
    if (images.back().size() < 24) throw std::runtime_error("bad PNG " + png);
  }
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(images.size()));
  // Image data starts after the 6-byte header and one 16-byte entry per image. With two images the
  // first lies at 38, and if it has 1000 bytes the second lies at 1038.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const std::vector<uint8_t>& image : images) {
    const uint32_t width = BigEndian32(image, 16);
    const uint32_t height = BigEndian32(image, 20);
    // The entry has one byte per dimension, and 0 stands for 256 there.
    out.push_back(static_cast<uint8_t>(width >= 256 ? 0 : width));
    out.push_back(static_cast<uint8_t>(height >= 256 ? 0 : height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(image.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(image.size());
  }
  // Must follow the order of the entries above, since their offsets were added up in that order.
  for (const std::vector<uint8_t>& image : images) out.insert(out.end(), image.begin(), image.end());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "jpg" && argc == 4) {
      WriteJpeg(ReadPng(argv[2]), argv[3]);
    } else if (mode == "bmp" && argc == 4) {
      WriteBmp(ReadPng(argv[2]), argv[3]);
    } else if (mode == "gif" && argc >= 5) {
      std::vector<Picture> frames;
      // All frames are loaded before writing starts, because the shared palette is counted over
      // the whole set.
      for (int i = 4; i < argc; ++i) frames.push_back(ReadPng(argv[i]));
      WriteGif(std::atoi(argv[2]), argv[3], frames);
    } else if (mode == "ico" && argc >= 4) {
      WriteIco(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    } else {
      std::fprintf(stderr, "usage: skinpack jpg|bmp <in.png> <out> | gif <delay> <out.gif> <frames.png>... | ico <out.ico> <png>...\n");
      return 2;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skinpack: %s\n", error.what());
    return 1;
  }
  return 0;
}
