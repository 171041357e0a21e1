#include "LocalPlayback.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <vector>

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
  m_nPicturesFed = 0;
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

bool CLocalPlayback::Feed(const uint8_t* picture, int length, bool key) {
  const auto* data = reinterpret_cast<const char*>(picture);
  const int stamp = m_nPicturesFed.load() * kPictureMs;
  std::unique_lock lock(m_Lock);
  while (FRAMIX_InputFrameData(m_hDecoder, data, length, key ? FRAMIX_FRAME_VIDEO_I : FRAMIX_FRAME_VIDEO_P, stamp, 0) ==
         FRAMIX_ERR_BUFFER_FULL) {
    if (m_Wake.wait_for(lock, std::chrono::milliseconds(kPictureMs), [&] { return m_bStop; })) return false;
  }
  ++m_nPicturesFed;
  return !m_Wake.wait_for(lock, std::chrono::milliseconds(kPictureMs), [&] { return m_bStop; });
}

void CLocalPlayback::Run() {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  std::unique_ptr<AVCodecParserContext, ParserCloser> parser(av_parser_init(AV_CODEC_ID_H264));
  std::unique_ptr<AVCodecContext, CodecContextFreer> context(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
  std::vector<uint8_t> chunk(kReadChunk + AV_INPUT_BUFFER_PADDING_SIZE);
  bool more = parser != nullptr && context != nullptr;
  while (more) {
    DWORD read = 0;
    if (!ReadFile(m_hFile, chunk.data(), kReadChunk, &read, nullptr)) read = 0;
    // An empty read flushes the parser's last picture.
    const uint8_t* at = chunk.data();
    int left = static_cast<int>(read);
    do {
      uint8_t* picture = nullptr;
      int length = 0;
      const int used = av_parser_parse2(parser.get(), context.get(), &picture, &length, at, left, AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
      at += used;
      left -= used;
      if (length > 0 && !Feed(picture, length, parser->key_frame == 1)) return;
    } while (left > 0);
    more = read > 0;
  }
  m_bPlaying = false;
}
