#include "LocalPlayback.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <memory>

#include "framix.h"

namespace {

constexpr int kLocalStreamBuffer = 4 * 1024 * 1024;
constexpr DWORD kReadChunk = 64 * 1024;

struct ParserCloser {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct CodecContextFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

}  // namespace

// Cuts an H.264 stream into pictures with FFmpeg's parser, telling for each
// whether it is a key picture and where in the file it begins.
class CLocalPlayback::Cutter {
 public:
  Cutter() : m_pCodec(avcodec_find_decoder(AV_CODEC_ID_H264)), m_Chunk(kReadChunk + AV_INPUT_BUFFER_PADDING_SIZE) {
    Reset();
  }
  bool IsReady() const { return m_pParser != nullptr && m_pContext != nullptr; }
  // A fresh parser for a stream that starts at `base` in the file.
  void Reset() {
    m_pParser.reset(av_parser_init(AV_CODEC_ID_H264));
    m_pContext.reset(m_pCodec != nullptr ? avcodec_alloc_context3(m_pCodec) : nullptr);
  }
  // Hands `take` (picture, length, key, offset) every picture from the
  // file's position to its end; false when `take` stopped it.
  template <typename F>
  bool Cut(HANDLE file, int64_t base, F&& take) {
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(file, m_Chunk.data(), kReadChunk, &read, nullptr)) read = 0;
      // An empty read flushes the parser's last picture.
      const uint8_t* at = m_Chunk.data();
      int left = static_cast<int>(read);
      do {
        uint8_t* picture = nullptr;
        int length = 0;
        const int used = av_parser_parse2(m_pParser.get(), m_pContext.get(), &picture, &length, at, left,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        at += used;
        left -= used;
        if (length > 0 && !take(picture, length, m_pParser->key_frame == 1, base + m_pParser->frame_offset)) {
          return false;
        }
      } while (left > 0);
      if (read == 0) return true;
    }
  }

 private:
  const AVCodec* m_pCodec;
  std::vector<uint8_t> m_Chunk;
  std::unique_ptr<AVCodecParserContext, ParserCloser> m_pParser;
  std::unique_ptr<AVCodecContext, CodecContextFreer> m_pContext;
};

CLocalPlayback::~CLocalPlayback() { Stop(); }

bool CLocalPlayback::Start(const CString& path, HWND video) {
  Stop();
  m_hFile = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return false;
  m_strPath = path;
  FRAMIX_OpenPlayHandle(FRAMIX_GetDecHandle(), &m_hDecoder);
  FRAMIX_OpenStream(m_hDecoder, 0, 0, kLocalStreamBuffer, 0);
  FRAMIX_SetPlayWnd(m_hDecoder, video);
  m_bStop = false;
  m_bPaused = false;
  m_nSeekMs = -1;
  m_vecKeys.clear();
  m_nPicturesFed = 0;
  m_nPictures = 0;
  m_bPlaying = true;
  m_Reader = std::thread(&CLocalPlayback::Run, this);
  return true;
}

void CLocalPlayback::Stop() {
  {
    std::lock_guard lock(m_Lock);
    m_bStop = true;
  }
  m_Wake.notify_all();
  if (m_Reader.joinable()) m_Reader.join();
  if (m_hDecoder != 0) FRAMIX_ClosePlayHandle(m_hDecoder);
  m_hDecoder = 0;
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bPlaying = false;
}

void CLocalPlayback::Pause(bool pause) {
  {
    std::lock_guard lock(m_Lock);
    m_bPaused = pause;
  }
  m_Wake.notify_all();
}

bool CLocalPlayback::IsPaused() const {
  std::lock_guard lock(m_Lock);
  return m_bPaused;
}

void CLocalPlayback::Seek(int ms) {
  {
    std::lock_guard lock(m_Lock);
    m_nSeekMs = std::max(ms, 0);
  }
  m_Wake.notify_all();
}

// Waits while paused; false when stopped or a seek is pending.
bool CLocalPlayback::Feed(const uint8_t* picture, int length, bool key) {
  const auto* data = reinterpret_cast<const char*>(picture);
  std::unique_lock lock(m_Lock);
  const auto interrupted = [&] { return m_bStop || m_nSeekMs >= 0; };
  m_Wake.wait(lock, [&] { return interrupted() || !m_bPaused; });
  if (interrupted()) return false;
  const int stamp = m_nPicturesFed.load() * kPictureMs;
  while (FRAMIX_InputFrameData(m_hDecoder, data, length, key ? FRAMIX_FRAME_VIDEO_I : FRAMIX_FRAME_VIDEO_P, stamp, 0) ==
         FRAMIX_ERR_BUFFER_FULL) {
    if (m_Wake.wait_for(lock, std::chrono::milliseconds(kPictureMs), interrupted)) return false;
  }
  ++m_nPicturesFed;
  m_Wake.wait_for(lock, std::chrono::milliseconds(kPictureMs), interrupted);
  return true;
}

bool CLocalPlayback::IndexFile(Cutter& cutter) {
  int pictures = 0;
  const bool whole = cutter.Cut(m_hFile, 0, [&](const uint8_t*, int, bool key, int64_t offset) {
    if (key) m_vecKeys.push_back({pictures, offset});
    ++pictures;
    std::lock_guard lock(m_Lock);
    return !m_bStop;
  });
  m_nPictures = pictures;
  return whole;
}

bool CLocalPlayback::TakeSeek(Cutter& cutter) {
  int target = 0;
  {
    std::lock_guard lock(m_Lock);
    if (m_bStop || m_nSeekMs < 0) return false;
    target = m_nSeekMs / kPictureMs;
    m_nSeekMs = -1;
  }
  KeyPicture from{0, 0};
  for (const KeyPicture& key : m_vecKeys) {
    if (key.nPicture > target) break;
    from = key;
  }
  cutter.Reset();
  LARGE_INTEGER offset{};
  offset.QuadPart = from.nOffset;
  SetFilePointerEx(m_hFile, offset, nullptr, FILE_BEGIN);
  FRAMIX_ResetStream(m_hDecoder);
  m_nPicturesFed = from.nPicture;
  return true;
}

void CLocalPlayback::Run() {
  Cutter cutter;
  if (cutter.IsReady() && IndexFile(cutter)) {
    cutter.Reset();
    SetFilePointerEx(m_hFile, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
    int64_t base = 0;
    const auto feed = [this](const uint8_t* picture, int length, bool key, int64_t) {
      return Feed(picture, length, key);
    };
    while (!cutter.Cut(m_hFile, base, feed) && TakeSeek(cutter)) {
      LARGE_INTEGER at{};
      SetFilePointerEx(m_hFile, LARGE_INTEGER{}, &at, FILE_CURRENT);
      base = at.QuadPart;
    }
  }
  m_bPlaying = false;
}
