/*
 * Plays a recording from disk by feeding its video pictures to a decoder from a reader thread.
 * Start opens the file and the decoder and launches Run, which goes through the whole file once to
 * count the pictures and note the key ones, then again to feed them at the pace of kPictureMs.
 * Pause and Seek only change state under m_Lock and wake the reader, which acts on it in Feed and
 * TakeSeek. A seek breaks off the current reading and Run opens the file anew. Stop joins the
 * thread before it closes the decoder and file handles the thread uses.
 */
#include "LocalPlayback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>

#include "framix.h"

namespace {

constexpr int kLocalStreamBuffer = 4 * 1024 * 1024;
constexpr int kReadChunk = 64 * 1024;

struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The filter that gives a container's pictures the start-code form the
// decoder takes; a bare stream passes it unchanged.
const char* StartCodeFilterOf(AVCodecID codec) {
  if (codec == AV_CODEC_ID_H264) return "h264_mp4toannexb";
  if (codec == AV_CODEC_ID_HEVC) return "hevc_mp4toannexb";
  // No filter makes Open fail, so recordings with another codec are refused.
  return nullptr;
}

}  // namespace

// Reads the pictures of a recording, whether the file is a bare H.264 stream
// (a download) or a container such as MP4 (a live recording), telling for
// each whether it is a key picture.
class CLocalPlayback::Demuxer {
 public:
  explicit Demuxer(HANDLE file) : m_hFile(file) {}
  ~Demuxer() { Close(); }
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;

  // Starts again at the file's beginning; false when it holds no video
  // the decoder knows.
  bool Open() {
    Close();
    // The last reading left the file pointer elsewhere, and the handle is the same for every
    // reading.
    SetFilePointerEx(m_hFile, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadChunk));
    if (buffer == nullptr) return false;
    m_pIo = avio_alloc_context(buffer, kReadChunk, 0, this, &Demuxer::ReadFile, nullptr, &Demuxer::SeekFile);
    if (m_pIo == nullptr) {
      // Until the context exists nothing else owns the buffer; afterwards Close frees it through
      // the context.
      av_free(buffer);
      return false;
    }
    m_pFormat = avformat_alloc_context();
    // A failure from here on leaves some members set; the Close in the destructor or in the next
    // Open releases them.
    if (m_pFormat == nullptr) return false;
    m_pFormat->pb = m_pIo;
    // On failure this frees the format context and clears the pointer, but not m_pIo, which was
    // supplied from outside.
    if (avformat_open_input(&m_pFormat, nullptr, nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) return false;
    m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_nStream < 0) return false;
    const AVStream* stream = m_pFormat->streams[m_nStream];
    const char* name = StartCodeFilterOf(stream->codecpar->codec_id);
    const AVBitStreamFilter* filter = name != nullptr ? av_bsf_get_by_name(name) : nullptr;
    if (filter == nullptr || av_bsf_alloc(filter, &m_pFilter) < 0) return false;
    if (avcodec_parameters_copy(m_pFilter->par_in, stream->codecpar) < 0) return false;
    m_pFilter->time_base_in = stream->time_base;
    return av_bsf_init(m_pFilter) >= 0;
  }

  // Hands `take` (picture, length, key) every picture from where the reading
  // stands to the file's end; false when `take` stopped it.
  template <typename F>
  bool Read(F&& take) {
    // Without a packet nothing is read, and the result is the same true as at the file's end.
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (packet == nullptr) return true;
    bool more = true;
    while (more) {
      more = av_read_frame(m_pFormat, packet.get()) >= 0;
      if (more && packet->stream_index != m_nStream) {
        // The one packet is used again, so its data must be released before the next read.
        av_packet_unref(packet.get());
        continue;
      }
      // No packet at the end drains the filter.
      if (av_bsf_send_packet(m_pFilter, more ? packet.get() : nullptr) < 0) av_packet_unref(packet.get());
      // One packet sent can yield none or several, so the filter is emptied before it gets the
      // next. It took over the data when the send succeeded, which leaves the same packet free to
      // receive.
      while (av_bsf_receive_packet(m_pFilter, packet.get()) == 0) {
        const bool go = take(packet->data, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(packet.get());
        if (!go) return false;
      }
    }
    return true;
  }

 private:
  // Copes with a half-finished Open, as the calls accept null pointers. The format context points
  // at m_pIo and so goes first. The buffer is freed through m_pIo because FFmpeg may have replaced
  // the one from Open, and avio_context_free does not free it.
  void Close() {
    av_bsf_free(&m_pFilter);
    avformat_close_input(&m_pFormat);
    if (m_pIo != nullptr) av_freep(&m_pIo->buffer);
    avio_context_free(&m_pIo);
    m_nStream = -1;
  }

  static int ReadFile(void* opaque, uint8_t* buffer, int size) {
    DWORD read = 0;
    if (!::ReadFile(static_cast<Demuxer*>(opaque)->m_hFile, buffer, static_cast<DWORD>(size), &read, nullptr) ||
        read == 0) {
      // A failed read is reported as the end of the file too, so a read error ends the playback
      // like a normal end.
      return AVERROR_EOF;
    }
    return static_cast<int>(read);
  }

  // FFmpeg also uses this call to ask for the file's size, which must not move the pointer.
  // AVSEEK_FORCE may be mixed into the origin and is masked out before the comparison.
  static int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    HANDLE file = static_cast<Demuxer*>(opaque)->m_hFile;
    LARGE_INTEGER at{};
    if ((whence & AVSEEK_SIZE) != 0) return GetFileSizeEx(file, &at) ? at.QuadPart : -1;
    const int origin = whence & ~AVSEEK_FORCE;
    const DWORD method = origin == SEEK_CUR ? FILE_CURRENT : origin == SEEK_END ? FILE_END : FILE_BEGIN;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    return SetFilePointerEx(file, distance, &at, method) ? at.QuadPart : -1;
  }

  // Borrowed from CLocalPlayback, which closes it after the reader thread has ended.
  HANDLE m_hFile;
  AVIOContext* m_pIo = nullptr;
  AVFormatContext* m_pFormat = nullptr;
  AVBSFContext* m_pFilter = nullptr;
  int m_nStream = -1;
};

CLocalPlayback::~CLocalPlayback() { Stop(); }

bool CLocalPlayback::Start(const CString& path, HWND video) {
  // Ends any earlier reader, so the state below can be reset without the lock.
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
  // Set before the thread starts, as Run clears it at its end and a very short run could otherwise
  // be overwritten.
  m_bPlaying = true;
  m_Reader = std::thread(&CLocalPlayback::Run, this);
  return true;
}

// Can be called again or without a Start, as each handle is checked first. It must not be called
// on the reader thread, which cannot join itself.
void CLocalPlayback::Stop() {
  {
    std::lock_guard lock(m_Lock);
    m_bStop = true;
  }
  m_Wake.notify_all();
  // The reader uses the decoder and the file until it returns, so both are closed only after this.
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
    // A negative value means that no seek is pending, so a request before the beginning becomes 0.
    // A newer request replaces one not yet taken.
    m_nSeekMs = std::max(ms, 0);
  }
  m_Wake.notify_all();
}

// Waits while paused; false when stopped or a seek is pending.
bool CLocalPlayback::Feed(const uint8_t* picture, int length, bool key) {
  const auto* data = reinterpret_cast<const char*>(picture);
  std::unique_lock lock(m_Lock);
  const auto interrupted = [&] { return m_bStop || m_nSeekMs >= 0; };
  // A stop or seek ends the wait even while paused, otherwise Stop would hang in its join.
  m_Wake.wait(lock, [&] { return interrupted() || !m_bPaused; });
  if (interrupted()) return false;
  // The stamp follows from the picture's number in the file, so it stays right after a seek.
  const int stamp = m_nPicturesFed.load() * kPictureMs;
  // A full buffer is tried again after one picture's time, with the lock released during the wait.
  // Any other result counts the picture as fed.
  while (FRAMIX_InputFrameData(m_hDecoder, data, length, key ? FRAMIX_FRAME_VIDEO_I : FRAMIX_FRAME_VIDEO_P, stamp, 0) ==
         FRAMIX_ERR_BUFFER_FULL) {
    if (m_Wake.wait_for(lock, std::chrono::milliseconds(kPictureMs), interrupted)) return false;
  }
  ++m_nPicturesFed;
  // Sets the playing speed. An interruption here still returns true, and the next call notices it.
  m_Wake.wait_for(lock, std::chrono::milliseconds(kPictureMs), interrupted);
  return true;
}

// Fills m_vecKeys with the numbers of the key pictures, counted from 0 and rising, as TakeSeek
// relies on. Returns false when stopped midway.
bool CLocalPlayback::IndexFile(Demuxer& demuxer) {
  int pictures = 0;
  const bool whole = demuxer.Read([&](const uint8_t*, int, bool key) {
    if (key) m_vecKeys.push_back(pictures);
    ++pictures;
    std::lock_guard lock(m_Lock);
    return !m_bStop;
  });
  m_nPictures = pictures;
  return whole;
}

// Turns a pending seek into the last key picture at or before the target, since decoding can only
// begin at one. With keys 0, 25 and 50, a target of picture 30 gives 25; with no key that early it
// gives 0. Returns false when stopped or when no seek waits.
bool CLocalPlayback::TakeSeek(int* keyPicture) {
  int target = 0;
  {
    std::lock_guard lock(m_Lock);
    if (m_bStop || m_nSeekMs < 0) return false;
    target = m_nSeekMs / kPictureMs;
    m_nSeekMs = -1;
  }
  *keyPicture = 0;
  for (int key : m_vecKeys) {
    if (key > target) break;
    *keyPicture = key;
  }
  FRAMIX_ResetStream(m_hDecoder);
  // Counting goes on from the key picture, which keeps the stamps in step with the position in the
  // file.
  m_nPicturesFed = *keyPicture;
  return true;
}

bool CLocalPlayback::IsStopped() const {
  std::lock_guard lock(m_Lock);
  return m_bStop;
}

// A seek reads the file again from its start up to the key picture, as a
// bare stream has no index to jump by.
void CLocalPlayback::Run() {
  Demuxer demuxer(m_hFile);
  if (demuxer.Open() && IndexFile(demuxer)) {
    int keyPicture = 0;
    bool ended = false;
    do {
      // The indexing pass, or a reading broken off by a seek, left the demuxer in mid-file.
      if (!demuxer.Open()) break;
      int passed = 0;
      ended = demuxer.Read([&](const uint8_t* picture, int length, bool key) {
        // Counts a skipped picture and checks for a stop. With keyPicture 25, pictures 0 to 24
        // pass here and 25 is the first one fed.
        if (passed < keyPicture) return ++passed, !IsStopped();
        return Feed(picture, length, key);
      });
    } while (!ended && TakeSeek(&keyPicture));
  }
  m_bPlaying = false;
}
