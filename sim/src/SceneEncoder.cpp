#include "SceneEncoder.h"

#include "FfmpegOwners.h"
#include "VoiceCodec.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace qorvisim {
namespace {

using mediawire::FramePtr;
using mediawire::PacketPtr;
using ContextPtr = mediawire::CodecContextPtr;

ContextPtr OpenVideoEncoder(const SceneRequest& request, std::string* error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) {
    *error = "no H.264 encoder in FFmpeg";
    return nullptr;
  }
  ContextPtr context(avcodec_alloc_context3(codec));
  context->width = request.width;
  context->height = request.height;
  context->time_base = AVRational{1, request.fps};
  context->framerate = AVRational{request.fps, 1};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->gop_size = request.gop;
  context->max_b_frames = 0;
  context->bit_rate = static_cast<int64_t>(request.width) * request.height * 2;
  context->thread_count = 1;
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  av_opt_set(context->priv_data, "x264-params", "repeat-headers=1", 0);
  if (avcodec_open2(context.get(), codec, nullptr) < 0) {
    *error = "the H.264 encoder does not open";
    return nullptr;
  }
  return context;
}

// One picture of the scene in BGRA: a slowly turning colour field, a bar that
// sweeps across, and the texts.
void DrawScene(cairo_t* cr, PangoLayout* layout, const SceneRequest& request, int index) {
  const double t = static_cast<double>(index) / request.fps;
  const double hue = std::fmod(request.channel * 0.25 + t * 0.05, 1.0);
  cairo_set_source_rgb(cr, 0.2 + 0.3 * hue, 0.35, 0.55 - 0.3 * hue);
  cairo_paint(cr);
  const double barX = std::fmod(t * request.width / 2.0, static_cast<double>(request.width));
  cairo_set_source_rgb(cr, 0.95, 0.85, 0.2);
  cairo_rectangle(cr, barX, request.height * 0.55, request.width / 8.0, request.height / 6.0);
  cairo_fill(cr);
  const int seconds = index / request.fps;
  char clock[32];
  std::snprintf(clock, sizeof(clock), "%02d:%02d.%02d", seconds / 60, seconds % 60, index % request.fps);
  const std::string text = request.plate + "  CH" + std::to_string(request.channel + 1) + "\n" + clock;
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, request.width / 20.0, request.height / 20.0);
  pango_cairo_show_layout(cr, layout);
}

// Draws scene pictures into a YUV frame of the given pixel format.
class ScenePainter {
 public:
  ScenePainter(const SceneRequest& request, AVPixelFormat format) : request_(request) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, request.width, request.height);
    cr_ = cairo_create(surface_);
    layout_ = pango_cairo_create_layout(cr_);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans Bold");
    pango_font_description_set_absolute_size(font, std::max(8, request.height / 12) * PANGO_SCALE);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
    toYuv_ = sws_getContext(request.width, request.height, AV_PIX_FMT_BGRA, request.width, request.height, format,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    picture_.reset(av_frame_alloc());
    picture_->format = format;
    picture_->width = request.width;
    picture_->height = request.height;
    av_frame_get_buffer(picture_.get(), 0);
  }
  ~ScenePainter() {
    sws_freeContext(toYuv_);
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  ScenePainter(const ScenePainter&) = delete;
  ScenePainter& operator=(const ScenePainter&) = delete;

  AVFrame* Paint(int index) {
    DrawScene(cr_, layout_, request_, index);
    cairo_surface_flush(surface_);
    if (request_.grain > 0) AddGrain(index);
    const uint8_t* src[1] = {cairo_image_surface_get_data(surface_)};
    const int srcStride[1] = {cairo_image_surface_get_stride(surface_)};
    av_frame_make_writable(picture_.get());
    sws_scale(toYuv_, src, srcStride, 0, request_.height, picture_->data, picture_->linesize);
    return picture_.get();
  }

 private:
  void AddGrain(int index) {
    uint32_t state = 2654435761u * static_cast<uint32_t>(index + 1);
    const int amplitude = std::min(request_.grain, 64);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < request_.height; ++y) {
      uint8_t* row = data + static_cast<ptrdiff_t>(y) * stride;
      for (int x = 0; x < request_.width * 4; ++x) {
        if (x % 4 == 3) continue;  // alpha
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>(state >> 24) % (2 * amplitude + 1) - amplitude;
        row[x] = static_cast<uint8_t>(std::clamp(row[x] + noise, 0, 255));
      }
    }
    cairo_surface_mark_dirty(surface_);
  }

  const SceneRequest& request_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoLayout* layout_;
  SwsContext* toYuv_;
  FramePtr picture_;
};

bool EncodeVideo(const SceneRequest& request, SceneClip& clip, std::string* error) {
  ContextPtr encoder = OpenVideoEncoder(request, error);
  if (!encoder) return false;
  ScenePainter painter(request, AV_PIX_FMT_YUV420P);
  PacketPtr packet(av_packet_alloc());
  auto drain = [&] {
    while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
      clip.video.push_back(EncodedFrame{(packet->flags & AV_PKT_FLAG_KEY) != 0,
                                        std::string(reinterpret_cast<char*>(packet->data), packet->size)});
      av_packet_unref(packet.get());
    }
  };
  for (int i = 0; i < request.frames; ++i) {
    AVFrame* picture = painter.Paint(i);
    picture->pts = i;
    picture->pict_type = i % request.gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(encoder.get(), picture) < 0) break;
    drain();
  }
  avcodec_send_frame(encoder.get(), nullptr);
  drain();
  if (clip.video.empty() || !clip.video.front().key) {
    *error = "the encoder gave no key frame first";
    return false;
  }
  return true;
}

}  // namespace

std::vector<int16_t> ToneSamples(int hz, int64_t offset, int count) {
  std::vector<int16_t> samples(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    samples[static_cast<size_t>(i)] =
        static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * static_cast<double>(offset + i) / 8000.0));
  }
  return samples;
}

std::shared_ptr<const SceneClip> EncodeScene(const SceneRequest& request, std::string* error) {
  av_log_set_level(AV_LOG_ERROR);
  auto clip = std::make_shared<SceneClip>();
  clip->width = request.width;
  clip->height = request.height;
  clip->fps = request.fps;
  clip->audioCodec = request.audioCodec;
  if (!EncodeVideo(request, *clip, error)) return nullptr;
  mediawire::VoiceCodec audio(request.audioCodec);
  const int perFrame = 8000 / request.fps;
  for (size_t i = 0; i < clip->video.size(); ++i) {
    clip->audio.push_back(audio.Encode(ToneSamples(440 + 110 * request.channel, int64_t(i) * perFrame, perFrame)));
  }
  return clip;
}

std::string SnapshotJpeg(const SceneRequest& request, int index) {
  av_log_set_level(AV_LOG_ERROR);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!codec) return std::string();
  ContextPtr encoder(avcodec_alloc_context3(codec));
  encoder->width = request.width;
  encoder->height = request.height;
  encoder->time_base = AVRational{1, request.fps};
  encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
  if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return std::string();
  ScenePainter painter(request, AV_PIX_FMT_YUVJ420P);
  AVFrame* picture = painter.Paint(index);
  picture->pts = 0;
  PacketPtr packet(av_packet_alloc());
  std::string jpeg;
  if (avcodec_send_frame(encoder.get(), picture) == 0 && avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
    jpeg.assign(reinterpret_cast<char*>(packet->data), packet->size);
  }
  return jpeg;
}

}  // namespace qorvisim
