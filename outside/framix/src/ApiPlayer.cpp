// The play-handle calls of the decoder library.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "JpegFile.h"
#include "PictureConvert.h"
#include "PlayHandles.h"
#include "Player.h"
#include "framix.h"
#include "framix_testhook.h"
#include "qw/Format.h"

namespace framix {
namespace {

constexpr int kNetworkHeader = 1;
constexpr int kNetworkVideoI = 0x63643000;
constexpr int kNetworkVideoP = 0x63643100;
constexpr int kNetworkAudio = 0x63643200;
constexpr int kJpegQuality = 90;
constexpr int kRecNameBytes = 260;

// The decoder library's settings; its address is the library handle.
struct Library {
  std::atomic<int> rgb16{0};
  std::atomic<int> watermark{0};
};
Library g_library;

template <typename Call>
int WithPlayer(int decoder, Call call) {
  auto player = FindPlayer(decoder);
  if (!player) return FRAMIX_ERR;
  return call(*player);
}

}  // namespace
}  // namespace framix

using framix::Player;
using framix::WithPlayer;

FRAMIX_API void* FRAMIX_GetDecHandle(void) { return &framix::g_library; }

FRAMIX_API int FRAMIX_SetDDrawParam(void* /*decoderLibrary*/, int rgb16) {
  framix::g_library.rgb16 = rgb16;
  return FRAMIX_OK;
}

FRAMIX_API int FRAMIX_SetWaterEable(void* /*decoderLibrary*/, int enable) {
  framix::g_library.watermark = enable;
  return FRAMIX_OK;
}

FRAMIX_API int FRAMIX_GetFrmType(void* /*decoderLibrary*/, int networkFrameType, int* decoderFrameType) {
  if (!decoderFrameType) return FRAMIX_ERR;
  switch (networkFrameType) {
    case framix::kNetworkHeader: *decoderFrameType = FRAMIX_FRAME_HEADER; return FRAMIX_OK;
    case framix::kNetworkVideoI: *decoderFrameType = FRAMIX_FRAME_VIDEO_I; return FRAMIX_OK;
    case framix::kNetworkVideoP: *decoderFrameType = FRAMIX_FRAME_VIDEO_P; return FRAMIX_OK;
    case framix::kNetworkAudio: *decoderFrameType = FRAMIX_FRAME_AUDIO; return FRAMIX_OK;
    default: *decoderFrameType = 0; return FRAMIX_ERR;
  }
}

FRAMIX_API int FRAMIX_OpenStream(int decoder, int, int, int bufferBytes, int) {
  return WithPlayer(decoder, [&](Player& p) { return p.OpenStream(bufferBytes) ? FRAMIX_OK : FRAMIX_ERR; });
}

FRAMIX_API int FRAMIX_InputFrameData(int decoder, const char* data, int length, int frameType, int param4,
                                     int param5) {
  return WithPlayer(decoder, [&](Player& p) { return p.Input(data, length, frameType, param4, param5); });
}

FRAMIX_API int FRAMIX_ResetStream(int decoder) {
  return WithPlayer(decoder, [](Player& p) { p.Reset(); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_SetPlayWnd(int decoder, HWND window) {
  return WithPlayer(decoder, [&](Player& p) { p.SetWindow(window); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_SetDisplayCallBack(int decoder, void* user, FRAMIX_DisplayCB callback) {
  return WithPlayer(decoder, [&](Player& p) { p.SetDisplayCallback(callback, user); return FRAMIX_OK; });
}

// Pictures follow the window's client size at every frame; this redraws at once.
FRAMIX_API int FRAMIX_AdjustedWndRect(int decoder) {
  return WithPlayer(decoder, [](Player& p) { p.Redraw(); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_FlashWnd(int decoder) {
  return WithPlayer(decoder, [](Player& p) { p.Redraw(); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_SetStreamMode(int decoder, int mode) {
  return WithPlayer(decoder, [&](Player& p) { p.SetStreamMode(mode); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_SetDelayTime(int decoder, int minMs, int maxMs) {
  if (minMs < 0 || maxMs < minMs) return FRAMIX_ERR;
  return WithPlayer(decoder, [&](Player& p) { p.SetDelay(minMs, maxMs); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_PlaySound(int decoder) {
  return WithPlayer(decoder, [](Player& p) { p.SetSound(true); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_StopSound(int decoder) {
  return WithPlayer(decoder, [](Player& p) { p.SetSound(false); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_SetVolume(int decoder, int volume) {
  if (volume < 0 || volume > 100) return FRAMIX_ERR;
  return WithPlayer(decoder, [&](Player& p) { p.SetVolume(volume); return FRAMIX_OK; });
}

FRAMIX_API int FRAMIX_GetColorParamsRange(int* brightnessMin, int* brightnessMax, int* contrastMin, int* contrastMax,
                                          int* saturationMin, int* saturationMax, int* hueMin, int* hueMax) {
  int* out[] = {brightnessMin, brightnessMax, contrastMin, contrastMax, saturationMin, saturationMax, hueMin, hueMax};
  const int values[] = {framix::kBrightnessMin, framix::kBrightnessMax, framix::kContrastMin,
                        framix::kContrastMax,   framix::kSaturationMin, framix::kSaturationMax,
                        framix::kHueMin,        framix::kHueMax};
  for (int i = 0; i < 8; ++i) {
    if (!out[i]) return FRAMIX_ERR;
  }
  for (int i = 0; i < 8; ++i) *out[i] = values[i];
  return FRAMIX_OK;
}

FRAMIX_API int FRAMIX_SetColorParams(int decoder, int brightness, int contrast, int saturation, int hue, int) {
  return WithPlayer(decoder, [&](Player& p) {
    p.SetColor(framix::ColorParams{brightness, contrast, saturation, hue});
    return FRAMIX_OK;
  });
}

FRAMIX_API int FRAMIX_GetColorParams(int decoder, int* brightness, int* contrast, int* saturation, int* hue) {
  if (!brightness || !contrast || !saturation || !hue) return FRAMIX_ERR;
  return WithPlayer(decoder, [&](Player& p) {
    const framix::ColorParams params = p.Color();
    *brightness = params.brightness;
    *contrast = params.contrast;
    *saturation = params.saturation;
    *hue = params.hue;
    return FRAMIX_OK;
  });
}

FRAMIX_API int FRAMIX_ShowOSDText(int decoder, int line, const char* text, int x, int y, int, int colour) {
  if (line < 0 || line > 3) return FRAMIX_ERR;
  return WithPlayer(decoder, [&](Player& p) {
    const char* ansi = text ? text : "";
    p.SetOsdLine(line,
                 framix::OsdLine{qw::AnsiToWideText(ansi, std::strlen(ansi)), x, y, static_cast<COLORREF>(colour)});
    return FRAMIX_OK;
  });
}

FRAMIX_API int FRAMIX_CaptureBMP(int decoder, const char* bmpPath) {
  if (!bmpPath) return FRAMIX_ERR;
  return WithPlayer(decoder, [&](Player& p) {
    framix::Picture picture;
    if (!p.LastPicture(picture)) return FRAMIX_ERR;
    return framix::WriteBmpFile(framix::NativePathOfAnsi(bmpPath), picture) ? FRAMIX_OK : FRAMIX_ERR;
  });
}

FRAMIX_API int FRAMIX_CaptureJPEG(int decoder, const char* jpegPath) {
  if (!jpegPath) return FRAMIX_ERR;
  return WithPlayer(decoder, [&](Player& p) {
    framix::Picture picture;
    if (!p.LastPicture(picture)) return FRAMIX_ERR;
    return framix::WriteJpegFile(framix::NativePathOfAnsi(jpegPath), picture, framix::kJpegQuality) ? FRAMIX_OK
                                                                                                    : FRAMIX_ERR;
  });
}

FRAMIX_API int FRAMIX_MakeRecName(void*, const SYSTEMTIME* begin, const SYSTEMTIME* end, int channel, int recordType,
                                  char* name) {
  if (!begin || !end || !name) return FRAMIX_ERR;
  const int written =
      std::snprintf(name, framix::kRecNameBytes, "CH%02d_%04u%02u%02u-%02u%02u%02u_%04u%02u%02u-%02u%02u%02u_%d.grec",
                    channel + 1, begin->wYear, begin->wMonth, begin->wDay, begin->wHour, begin->wMinute,
                    begin->wSecond, end->wYear, end->wMonth, end->wDay, end->wHour, end->wMinute, end->wSecond,
                    recordType);
  return written > 0 && written < framix::kRecNameBytes ? FRAMIX_OK : FRAMIX_ERR;
}

FRAMIX_API int FramixHookHoldDecoding(int decoder, int hold) {
  return WithPlayer(decoder, [&](Player& p) { p.Hold(hold != 0); return FRAMIX_OK; });
}

FRAMIX_API int FramixHookPicturesDecoded(int decoder) {
  auto player = framix::FindPlayer(decoder);
  return player ? player->PicturesDecoded() : -1;
}

FRAMIX_API long long FramixHookAudioSamples(int decoder) {
  auto player = framix::FindPlayer(decoder);
  return player ? player->AudioSamples() : -1;
}

FRAMIX_API int FramixHookWaitIdle(int decoder, int timeoutMs) {
  auto player = framix::FindPlayer(decoder);
  return player && player->WaitIdle(timeoutMs) ? 1 : 0;
}
