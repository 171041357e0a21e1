/*
 * Plays a recording, or downloads a span of it, through one STRELL playback handle that Open
 * creates when first needed. Starting copies the file's data into m_File, and a later start with a
 * null file uses that copy again. The simple controls pass straight to the library and return 1
 * when there is no handle. Library messages are translated by MapPlayMsg and sent to the owner
 * window. ParsePlaybackExtraInfo is separate from the handle: it takes apart the block of extra
 * data that comes with the pictures.
 */
#include "Playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ConfigSelvoINI.h"
#include "LogWriter.h"
#include "StringHelpers.h"

namespace {

constexpr int kFullVolume = 100;
constexpr int kPlayType1078 = 10;
constexpr int kExtraHeaderBytes = 12;
constexpr int kGpsBytes = 22;  // up to the value at 20
constexpr int kGpsValue47 = 47;

// Puts the value together byte by byte, low byte first, so the data need not be aligned: 34 12 in
// hex gives 0x1234.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Works in ten-millionths of a degree and rounds down to a whole one. For 30 degrees, 30 minutes
// and a fraction of 36000 that is 5000000 + 10, giving 30.500001.
double ExtraCoordinate(uint8_t degrees, uint8_t minutes, uint32_t fraction, bool negative) {
  const double whole = std::floor(minutes / 60.0 * 10000000.0 + fraction / 3600.0);
  const double value = degrees + whole * 0.0000001;
  return negative ? -value : value;
}

// The caller must have checked for kGpsBytes bytes, as those are read without a test.
void ParseExtraGps(const uint8_t* g, int available, PlaybackExtraGps* gps) {
  std::memset(gps, 0, sizeof(*gps));
  gps->nValid = g[0] == 'A' ? 1 : 0;
  gps->nInverted = g[1] == 0 ? 1 : 0;
  gps->uValue2 = ReadU16(g + 2);
  gps->uValue20 = ReadU16(g + 20);
  // Without a valid fix the position and the value at 16 stay 0, while the values at 2 and 20 are
  // still filled in.
  if (gps->nValid) {
    gps->uValue16 = ReadU16(g + 16);
    // Anything but 'N' counts as south, and for the longitude anything but 'E' as west.
    gps->dLatitude = ExtraCoordinate(g[4], g[5], ReadU32(g + 8), g[18] != 'N');
    gps->dLongitude = ExtraCoordinate(g[6], g[7], ReadU32(g + 12), g[19] != 'E');
  }
  // This value lies beyond the checked bytes and needs 51 of them; in a shorter block it stays 0.
  if (available >= kGpsValue47 + 4) gps->uValue47 = ReadU32(g + kGpsValue47);
}

bool IsPlayFailure(int code) {
  switch (code) {
    case -1: case -2: case -3: case -4: case -6: case -8: case -9: case -11: case -15: case -22:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Sets a bit in info->uFlags for each part found and leaves the other parts of info untouched, so
// the caller must test the bits first. *used starts at 4, becomes 48 with GPS data, and grows by
// 24 for block A and 28 for block C; all three give 100.
void ParsePlaybackExtraInfo(const uint8_t* block, int length, PlaybackExtraInfo* info, int* used) {
  info->uFlags = 0;
  *used = 4;
  if (block == nullptr || length < 4) return;
  const uint16_t flags = ReadU16(block);
  // The block states its own length, but the bytes really received set the limit.
  const int total = std::min<int>(length, ReadU16(block + 2));
  int offset = kExtraHeaderBytes;
  // The parts follow the 12 header bytes in a fixed order, and an absent one takes no room. Flags
  // of 13 (1, 4 and 8) put block A at 12, block C at 20 and the GPS data at 32.
  const int blockA = offset;
  offset += (flags & 1) ? 8 : 0;
  // This part is only stepped over, but its size still moves what follows.
  offset += (flags & 2) ? 4 : 0;
  const int blockC = offset;
  offset += (flags & 4) ? 12 : 0;
  // Last in the block but handled first, because it sets *used outright while the parts below add
  // to it.
  if ((flags & 8) && offset + kGpsBytes <= total) {
    info->uFlags |= 1;
    ParseExtraGps(block + offset, total - offset, &info->gps);
    *used = 48;
  }
  if ((flags & 1) && blockA + 8 <= total) {
    info->uFlags |= 2;
    for (int i = 0; i < 4; ++i) info->blockA[i] = ReadU16(block + blockA + 2 * i);
    *used += 24;
  }
  if ((flags & 4) && blockC + 12 <= total) {
    info->uFlags |= 4;
    const uint8_t* c = block + blockC;
    std::memcpy(info->blockC, c, 6);
    info->nBlockCInverted = c[6] == 0 ? 1 : 0;
    info->nBlockCByte = c[7];
    info->blockCValues[0] = ReadU16(c + 8);
    info->blockCValues[1] = ReadU16(c + 10);
    *used += 28;
  }
}

CPlayback::CPlayback()
    : m_hPlayback(0),
      m_hOwner(nullptr),
      m_uNotifyMsg(WM_REC_PLAY_MSG),
      m_hVideoWnd(nullptr),
      m_nBeginMs(0),
      m_nEndMs(0),
      m_File{},
      m_nChannel(0),
      m_nVolume(kFullVolume),
      m_n1078Mode(0),
      m_n1078Speed(0) {}

CPlayback::~CPlayback() { Close(); }

int CPlayback::Open() {
  // An open handle is kept, so the start methods can call this each time.
  if (m_hPlayback != 0) return 0;
  const int result = STRELL_PBOpenPlayBack(&m_hPlayback);
  if (result != 0) {
    m_hPlayback = 0;
    return result;
  }
  STRELL_PBSetPlayMsgCallBack(m_hPlayback, this, &CPlayback::OnPlayMsg);
  STRELL_PBSetUsrDataCallBack(m_hPlayback, this, &CPlayback::OnPlayUserData);
  return 0;
}

int CPlayback::Close() {
  if (m_hPlayback == 0) return 1;
  const int result = STRELL_PBClosePlayback(m_hPlayback);
  m_hPlayback = 0;
  return result;
}

// Stops what is playing and takes over the new file, channel and window. A null file keeps the
// earlier ones and fails if no window was ever set.
bool CPlayback::PrepareStart(const RecFileInfo* file, int channel, int beginMs, int endMs, HWND video) {
  if (Open() != 0) return false;
  STRELL_PBStopPlayback(m_hPlayback);
  // Repaints the old window, so this must come before m_hVideoWnd changes.
  if (m_hVideoWnd != nullptr) InvalidateRect(m_hVideoWnd, nullptr, TRUE);
  if (file != nullptr) {
    // A copy, so the caller's structure may go away after the call.
    std::memcpy(&m_File, file, sizeof(RecFileInfo));
    m_nChannel = channel;
    m_hVideoWnd = video;
  } else if (m_hVideoWnd == nullptr) {
    return false;
  }
  m_nBeginMs = beginMs;
  m_nEndMs = endMs;
  return true;
}

int CPlayback::StartPlayback(const RecFileInfo* file, int channel, int endMs, int iframeOnly, HWND video) {
  if (!PrepareStart(file, channel, 0, endMs, video)) return 1;
  return STRELL_PBStartPlayback(m_hPlayback, &m_File, m_nChannel, 0, endMs, iframeOnly, m_hVideoWnd,
                                CConfigSelvoINI::GetInstance()->GetDDrawRGB16());
}

int CPlayback::StartPlaybackEx(const RecFileInfo* file, int channel, int beginMs, int endMs, int iframeOnly,
                               HWND video) {
  if (!PrepareStart(file, channel, beginMs, endMs, video)) return 1;
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  // Play type, mode and speed are given before the start, and just for files of location 1 with
  // the configuration's IsOpenDbMenu on. They come from SetPlayParam1078, which therefore has to
  // be called earlier.
  if (config->IsOpenDbMenu() && m_File.location == 1) {
    STRELL_PBSetPlayType(m_hPlayback, kPlayType1078);
    STRELL_PBSetPlayParam(m_hPlayback, m_n1078Mode, m_n1078Speed);
  }
  return STRELL_PBStartPlaybackEx(m_hPlayback, &m_File, m_nChannel, beginMs, endMs, iframeOnly, m_hVideoWnd,
                                  config->GetDDrawRGB16(), config->GetPlaybackBufferSize());
}

int CPlayback::StopPlayback() {
  if (m_hPlayback == 0) return 1;
  const int result = STRELL_PBStopPlayback(m_hPlayback);
  if (m_hVideoWnd != nullptr) InvalidateRect(m_hVideoWnd, nullptr, TRUE);
  return result;
}

int CPlayback::Pause(BOOL pause) { return m_hPlayback == 0 ? 1 : STRELL_PBPause(m_hPlayback, pause ? 1 : 0); }
int CPlayback::SetPlayFast(int level) { return m_hPlayback == 0 ? 1 : STRELL_PBSetPlayFast(m_hPlayback, level); }
int CPlayback::SetIFrameBack(int level) {
  return m_hPlayback == 0 ? 1 : STRELL_PBSetIFrameBack(m_hPlayback, level);
}
int CPlayback::SetBackTimes(int value) { return m_hPlayback == 0 ? 1 : STRELL_PBSetBackTimes(m_hPlayback, value); }
int CPlayback::SetPlayIFrame(BOOL on) {
  return m_hPlayback == 0 ? 1 : STRELL_PBSetPlayIFrame(m_hPlayback, on ? 1 : 0);
}
int CPlayback::PlaySound(BOOL on) { return m_hPlayback == 0 ? 1 : STRELL_PBPlaySound(m_hPlayback, on ? 1 : 0); }

int CPlayback::SetVolume(int volume) {
  if (m_hPlayback == 0) return 1;
  m_nVolume = volume;
  return STRELL_PBSetVolume(m_hPlayback, volume);
}

int CPlayback::SetPlayTime(int ms) {
  if (m_hPlayback != 0) STRELL_PBSetPlayTime(m_hPlayback, ms);
  return 1;
}

int CPlayback::GetPlayTime(int* ms) {
  if (m_hPlayback != 0) STRELL_PBGetPlayTime(m_hPlayback, ms);
  return 1;
}

int CPlayback::GetDownTime(int* ms) {
  if (m_hPlayback != 0) STRELL_PBGetDownTime(m_hPlayback, ms);
  return 1;
}

int CPlayback::GetFlowRate(int* rate) { return m_hPlayback == 0 ? 1 : STRELL_PBGetFlowRate(m_hPlayback, rate); }

int CPlayback::CaptureBMP(const wchar_t* path) {
  if (m_hPlayback == 0) return 1;
  return STRELL_PBCaptureBMP(m_hPlayback, xWcharToAnsi(path).c_str());
}

int CPlayback::AdjustWndRect() { return m_hPlayback == 0 ? 1 : STRELL_PBAdjustedWndRect(m_hPlayback); }

int CPlayback::SetPassword(const wchar_t* password) {
  if (m_hPlayback == 0) return 1;
  return STRELL_PBSetPassword(m_hPlayback, xWcharToAnsi(password).c_str());
}

// A null file downloads from the recording already held in m_File. Returns 1 when no handle could
// be opened, otherwise the library's result.
int CPlayback::StartDown(const RecFileInfo* file, int channel, int beginMs, int endMs, const char* localPath) {
  if (Open() != 0) return 1;
  STRELL_PBStopDown(m_hPlayback);
  if (file != nullptr) {
    std::memcpy(&m_File, file, sizeof(RecFileInfo));
    m_nChannel = channel;
  }
  m_nBeginMs = beginMs;
  m_nEndMs = endMs;
  return STRELL_PBStartDown(m_hPlayback, &m_File, m_nChannel, beginMs, endMs, 0, localPath, 1);
}

int CPlayback::StopDown() {
  if (m_hPlayback == 0) return 1;
  STRELL_PBStopDown(m_hPlayback);
  return 0;
}

// Gives whole seconds. A span of 10000 to 40000 ms gives 30; with an end of 0 the file's own times
// count, so 3600 to 7200 gives 3600.
int CPlayback::GetPlayLength() const {
  if (m_nEndMs > 0 && m_nEndMs > m_nBeginMs) return (m_nEndMs - m_nBeginMs) / 1000;
  return m_File.endSecond - m_File.beginSecond;
}

// The share is of 100, not of the volume field the share was once scaled
// with: a changed volume must not change the progress.
int CPlayback::GetDownProgress(double* percent) {
  int result = 1;
  if (m_hPlayback != 0) {
    int downMs = 0;
    const int span = GetPlayLength() * 1000;
    if (STRELL_PBGetDownTime(m_hPlayback, &downMs) == 0) {
      // The library's time counts from the start of the recording, so the begin is taken off. For
      // a span of 10000 to 40000, a time of 25000 gives 15000 of 30000, or 50 percent.
      const int got = downMs - m_nBeginMs;
      // Outside these limits *percent keeps its old value and the result stays 1. The test for a
      // positive span also prevents a division by zero.
      if (span > 0 && got > 0 && got <= span) {
        *percent = kFullVolume * static_cast<double>(got) / span;
        CLogWriter::GetInstance()->LogA(1, "Download-progress: %0.2f-%d-%d", *percent, got, span);
        result = 0;
      }
    }
  }
  // *percent is read only after it was set here, as the caller may have passed an uninitialised
  // variable.
  CLogWriter::GetInstance()->Log(2, L"下载进度计算 %0.2f", result == 0 ? *percent : 0.0);
  return result;
}

void CPlayback::SetNotify(HWND owner) {
  m_hOwner = owner;
  m_uNotifyMsg = WM_REC_PLAY_MSG;
}

void CPlayback::SetPlayParam1078(int mode, int speed) {
  m_n1078Mode = mode;
  m_n1078Speed = speed;
}

// The buffer for idno must hold 65 characters.
void CPlayback::GetDevice(wchar_t* idno, int* channel) const {
  constexpr int kIdnoChars = 65;
  AnsiToUnicode(m_File.devIdno, idno, kIdnoChars);
  *channel = m_nChannel;
}

// Returns 0 for codes the owner is not told about. Code 111 is reported as a failure too, but is
// not in IsPlayFailure and so is not logged as one.
int CPlayback::MapPlayMsg(int code) {
  if (code == 111 || IsPlayFailure(code)) return PLAY_MSG_FAILED;
  switch (code) {
    case STRELL_PB_MSG_DOWN_FINISHED: return PLAY_MSG_DOWN_FINISHED;
    case STRELL_PB_MSG_END: return PLAY_MSG_END;
    case STRELL_PB_MSG_PASSWORD: return PLAY_MSG_PASSWORD;
    // Not among the failure codes above, so the owner can tell a stop from an error.
    case -19: return PLAY_MSG_STOPPED;
    case STRELL_PB_MSG_LOADING: return PLAY_MSG_LOADING;
    case STRELL_PB_MSG_LOADED: return PLAY_MSG_LOADED;
    default: return 0;
  }
}

void CPlayback::OnPlayMsg(int code, void* user) {
  auto* self = static_cast<CPlayback*>(user);
  if (self->m_hOwner == nullptr) return;
  const int wParam = MapPlayMsg(code);
  if (wParam == 0) return;
  if (IsPlayFailure(code)) CLogWriter::GetInstance()->LogA(2, "CPlayback::DoPlayMsgCB: failed(%d)", code);
  if (wParam == PLAY_MSG_PASSWORD) {
    // Sent rather than posted, so the library's callback returns only after the owner has dealt
    // with the password request. The other messages need no answer and must not hold the library
    // up.
    SendMessage(self->m_hOwner, self->m_uNotifyMsg, wParam, code);
  } else {
    PostMessage(self->m_hOwner, self->m_uNotifyMsg, wParam, code);
  }
}

void CPlayback::OnPlayUserData(const char* data, int length, int, int, int, int extraInfo, void*) {
  if (extraInfo == 0 || data == nullptr) return;
  alignas(8) uint8_t record[4096] = {};
  int used = 0;
  ParsePlaybackExtraInfo(reinterpret_cast<const uint8_t*>(data), length, reinterpret_cast<PlaybackExtraInfo*>(record),
                         &used);
}
