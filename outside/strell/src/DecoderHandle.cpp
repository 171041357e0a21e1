#include "strell.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The decoder library is the H.264 codec of FFmpeg; its descriptor doubles as
// the handle that players hand to the decoder stand-in.
const AVCodec* ProcessDecoder() {
  static const AVCodec* const codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  return codec;
}

}  // namespace

STRELL_API void* STRELL_GetDecHandle(int index) {
  if (index != 0) return nullptr;
  return const_cast<AVCodec*>(ProcessDecoder());
}
