// One remote playback of a recorded file through the media library, played
// into a video window; also downloads a time span of the file. The owner
// gets the library's messages as WM_REC_PLAY_MSG (wParam one of the
// PLAY_MSG_ codes, lParam the library's code); the password request is sent,
// the rest posted. Operations return 1 on a closed handle, else the library's
// result, unless said otherwise.
#pragma once

#include <windows.h>
#include <mmsystem.h>  // renames PlaySound alike in every includer

#include <cstdint>

#include "strell.h"

enum { WM_REC_PLAY_MSG = WM_USER + 1 };
enum {
  PLAY_MSG_END = 1297,
  PLAY_MSG_FAILED = 1298,
  PLAY_MSG_DOWN_FINISHED = 1299,
  PLAY_MSG_PASSWORD = 1300,
  PLAY_MSG_STOPPED = 1301,
  PLAY_MSG_LOADING = 1302,
  PLAY_MSG_LOADED = 1303,
};

// What the extra-information block of played data says.
#pragma pack(push, 1)
struct PlaybackExtraGps {
  int32_t nValid;
  int32_t nInverted;
  uint16_t uValue16;
  uint16_t uValue2;
  double dLongitude;
  double dLatitude;
  uint16_t uValue20;
  uint32_t uValue47;
  uint8_t reserved[10];
};
struct PlaybackExtraInfo {
  uint16_t uFlags;  // bit 0 GPS, bit 1 block A, bit 2 block C
  uint8_t reserved0[2];
  PlaybackExtraGps gps;
  uint16_t blockA[4];
  uint8_t reserved1[16];
  uint8_t blockC[6];
  int32_t nBlockCInverted;
  int32_t nBlockCByte;
  uint16_t blockCValues[2];
  uint8_t reserved2[10];
};
#pragma pack(pop)
static_assert(sizeof(PlaybackExtraGps) == 44, "extra-information GPS slot");
static_assert(offsetof(PlaybackExtraInfo, blockA) == 48, "extra-information layout");
static_assert(offsetof(PlaybackExtraInfo, blockC) == 72, "extra-information layout");
static_assert(sizeof(PlaybackExtraInfo) == 100, "extra-information layout");

// Decodes `length` bytes of a block; *used gets the bytes of the record
// filled (4, plus 44, 24 and 28 for what was present). Parts that do not fit
// in the block are left out.
void ParsePlaybackExtraInfo(const uint8_t* block, int length, PlaybackExtraInfo* info, int* used);

class CPlayback {
 public:
  CPlayback();
  virtual ~CPlayback();
  CPlayback(const CPlayback&) = delete;
  CPlayback& operator=(const CPlayback&) = delete;

  int Open();
  int Close();
  bool IsOpen() const { return m_hPlayback != 0; }
  int GetHandle() const { return m_hPlayback; }

  // With a null file the kept file, channel and window play again.
  int StartPlayback(const RecFileInfo* file, int channel, int endMs, int iframeOnly, HWND video);
  int StartPlaybackEx(const RecFileInfo* file, int channel, int beginMs, int endMs, int iframeOnly, HWND video);
  int StopPlayback();
  int Pause(BOOL pause);
  int SetPlayFast(int level);
  int SetIFrameBack(int level);
  int SetBackTimes(int value);
  int SetPlayIFrame(BOOL on);
  int PlaySound(BOOL on);
  int SetVolume(int volume);
  int SetPlayTime(int ms);
  int GetPlayTime(int* ms);
  int GetDownTime(int* ms);
  int GetFlowRate(int* rate);
  int CaptureBMP(const wchar_t* path);
  int AdjustWndRect();
  int SetPassword(const wchar_t* password);
  int StartDown(const RecFileInfo* file, int channel, int beginMs, int endMs, const char* localPath);
  int StopDown();
  // The downloaded share of the span in percent; 0 when written, 1 when
  // none can be given.
  int GetDownProgress(double* percent);

  void SetNotify(HWND owner);
  void SetPlayParam1078(int mode, int speed);
  void GetDevice(wchar_t* idno, int* channel) const;

  const RecFileInfo& GetFile() const { return m_File; }
  int GetChannel() const { return m_nChannel; }
  int GetBeginMs() const { return m_nBeginMs; }
  int GetEndMs() const { return m_nEndMs; }
  HWND GetVideoWnd() const { return m_hVideoWnd; }
  // Played length in seconds: the span when an end after the begin is set,
  // else the file's.
  int GetPlayLength() const;

  static int MapPlayMsg(int code);

 private:
  // Stops what runs, keeps the file and the window; false when nothing can play.
  bool PrepareStart(const RecFileInfo* file, int channel, int beginMs, int endMs, HWND video);
  static void OnPlayMsg(int code, void* user);
  static void OnPlayUserData(const char* data, int length, int frameType, int timeStamp, int payloadType,
                             int extraInfo, void* user);

  int m_hPlayback;
  HWND m_hOwner;
  UINT m_uNotifyMsg;
  HWND m_hVideoWnd;
  int m_nBeginMs;
  int m_nEndMs;
  RecFileInfo m_File;
  int m_nChannel;
  int m_nVolume;
  int m_n1078Mode;
  int m_n1078Speed;
};
