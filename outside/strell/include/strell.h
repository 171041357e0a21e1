/* The media library: live streams, voice, snapshots, remote files and
   playback from the platform's media server. Handles are non-zero integers;
   results are 0 on success unless said otherwise. Callbacks run on the
   library's threads; once a Set...CallBack call with a null callback has
   returned, the old callback is not called again. */
#pragma once

#include "win/base.h"

#ifdef __cplusplus
#define STRELL_API extern "C" __attribute__((visibility("default")))
#else
#define STRELL_API extern __attribute__((visibility("default")))
#endif

#define STRELL_OK 0
#define STRELL_ERR -1

/* Stream messages. Only a lost stream is tried again by the library (after
   1, 2, 4 ... at most 30 seconds, until it runs or is closed); every other
   failure ends the stream's work. */
#define STRELL_REAL_MSG_RUNNING 0
#define STRELL_REAL_MSG_USR_NORIGHT -2
#define STRELL_REAL_MSG_DEV_OFFLINE -3 /* the device is not on line */
#define STRELL_REAL_MSG_REFUSED -4     /* the server refused the stream for another reason */
#define STRELL_REAL_MSG_CHAN_FAILED -9 /* the server knows no such device or channel */
#define STRELL_REAL_MSG_LOST -10       /* the server cannot be reached or the stream broke off */
#define STRELL_REAL_MSG_CLOSED -11     /* the device ended the stream on the close control (code 0) */

/* Frame types of the data callback. The stream header always comes first. */
#define STRELL_FRAME_HEADER 1
#define STRELL_FRAME_VIDEO_I 0x63643000
#define STRELL_FRAME_VIDEO_P 0x63643100
#define STRELL_FRAME_AUDIO 0x63643200

/* frame, length, frame type, time stamp (ms, low 32 bits), RTP payload type, user. */
typedef void (*STRELL_RealDataCB)(const char* frame, int length, int frameType, int param4, int param5, void* user);
typedef void (*STRELL_StreamMsgCB)(int code, void* user);

/* The decoder library on which players open their decoders (FRAMIX_OpenPlayHandle).
   Index 0 is the process-wide decoder; other indexes give null. */
STRELL_API void* STRELL_GetDecHandle(int index);

/* Live streams. channel is the device's own channel number (0-based);
   streamType 0 main, 1 sub. */
STRELL_API int STRELL_OpenRealPlay(const char* devIdno, int channel, int streamType, int cntMode, int reserved,
                                   int* handle);
STRELL_API int STRELL_OpenRealPlay1078(const char* devIdno, int channel, int streamType, int cntMode, int reserved1,
                                       int reserved2, int* handle);
STRELL_API int STRELL_SetRealMsgCallBack(int handle, void* user, STRELL_StreamMsgCB callback);
STRELL_API int STRELL_SetRealDataCallBack(int handle, void* user, STRELL_RealDataCB callback);
STRELL_API int STRELL_StartRealPlay(int handle, int reserved, int rgb16);
STRELL_API int STRELL_StopRealPlay(int handle);
STRELL_API int STRELL_CloseRealPlay(int handle);
/* Asks the device for the channel's sound (on 1) or not (0). */
STRELL_API int STRELL_PlaySound(int handle, int on);
/* Stream control, passed to the device: 0 close sound and pictures, 1 close
   the sound, 2 close the pictures, 3 switch to the main stream, 4 to the sub
   stream (pictures of the other size from its next key frame), 5 pause,
   6 resume, 7 close talk-back. */
STRELL_API int STRELL_AVPlayCtrl1078(int handle, int code);
/* Received kbit/s over the last second. */
STRELL_API int STRELL_GetFlowRate(int handle, int* rate);

/* Voice sessions: talk-back (TB), listening (RA) and broadcast (BC). Codecs:
   2 ADPCM, 1 G.726, 10 G.711A, 11 G.711U. Messages: 0 running, -13 the
   session ended (connection lost), -14 the device refused it, -15 the device
   is offline (a start returns it too; a listening session stays open and
   reports 0 again when the device is back). The microphone
   is the ALSA "default" capture device. */
typedef void (*STRELL_VoiceMsgCB)(int code, void* user);

STRELL_API int STRELL_TBOpenTalkback(const char* devIdno, int reserved1, int reserved2, int* handle);
STRELL_API int STRELL_TBSetTalkbackMsgCallBack(int handle, void* user, STRELL_VoiceMsgCB callback);
STRELL_API int STRELL_TBSetTalkbackAudioCodec(int handle, int codec);
STRELL_API int STRELL_TBStartTalkback(int handle);
STRELL_API int STRELL_TBStopTalkback(int handle);
STRELL_API int STRELL_TBCloseTalkback(int handle);
STRELL_API int STRELL_TBPlaySound(int handle, int on);
STRELL_API int STRELL_TBSetVolume(int handle, int volume);

STRELL_API int STRELL_RAOpenRealAudio(const char* devIdno, int channel, int reserved1, int reserved2, int reserved3,
                                      int* handle);
STRELL_API int STRELL_RASetRAudioMsgCallBack(int handle, void* user, STRELL_VoiceMsgCB callback);
STRELL_API int STRELL_RAStartRealAudio(int handle);
STRELL_API int STRELL_RAStopRealAudio(int handle);
STRELL_API int STRELL_RACloseRealAudio(int handle);
STRELL_API int STRELL_RAPlaySound(int handle, int on);
STRELL_API int STRELL_RASetVolume(int handle, int volume);

STRELL_API int STRELL_BCOpenBroadcast(int* handle);
STRELL_API int STRELL_BCSetBroadcastMsgCallBack(int handle, void* user, STRELL_VoiceMsgCB callback);
STRELL_API int STRELL_BCAddDevice(int handle, const char* devIdno, int channel);
STRELL_API int STRELL_BCSetAudioCodec(int handle, int codec);
STRELL_API int STRELL_BCStartBroadcast(int handle);
STRELL_API int STRELL_BCStopBroadcast(int handle);
STRELL_API int STRELL_BCCloseBroadcast(int handle);

/* Snapshots: JPEG pictures of a channel. Messages: 0 started, -17 a new
   picture begins (series), -12 finished, -9 the channel failed, -2 no right.
   The data callback gets each picture's bytes in pieces with their offset
   in the picture. */
typedef void (*STRELL_SnapMsgCB)(int code, void* user);
typedef void (*STRELL_SnapDataCB)(const char* data, int length, int offset, void* user);

STRELL_API int STRELL_SNOpenSnapshot(int* handle, const char* devIdno, int channel);
STRELL_API int STRELL_SNSetSnapMsgCB(int handle, void* user, STRELL_SnapMsgCB callback);
STRELL_API int STRELL_SNSetSnapDataCB(int handle, void* user, STRELL_SnapDataCB callback);
STRELL_API int STRELL_SNStartSnapshot(int handle);
STRELL_API int STRELL_SNStopSnapshot(int handle);
STRELL_API int STRELL_SNCloseSnapshot(int handle);
/* A series: one picture per interval (seconds) between the two times (seconds of the day), at most 16. */
STRELL_API int STRELL_SNOpenSnapshotMultiple(int* handle, const char* devIdno, int channel, int startTime,
                                             int stopTime, int interval, int uploadMode);
STRELL_API int STRELL_SNSetSnapMultipleMsgCB(int handle, void* user, STRELL_SnapMsgCB callback);
STRELL_API int STRELL_SNSetSnapMultipleDataCB(int handle, void* user, STRELL_SnapDataCB callback);
STRELL_API int STRELL_SNStartSnapshotMultiple(int handle);
STRELL_API int STRELL_SNStopSnapshotMultiple(int handle);
STRELL_API int STRELL_SNCloseSnapshotMultiple(int handle);

/* Remote files. A found file is described by RecFileInfo (328 bytes,
   little-endian); the same record names the file to play or download. */
typedef struct RecFileInfo {
  char name[243];       /* UTF-8, NUL-terminated */
  unsigned char flag;
  int pictureNumber;
  int channelMask;      /* 0: the single channel at `channel` */
  int alarmBits;
  int year, month, day;
  int beginSecond;      /* seconds since midnight */
  int endSecond;
  char devIdno[32];
  int channel;          /* 0-based */
  int fileSize;         /* bytes */
  int recordType;       /* 0 normal, 1 alarm */
  int location;         /* 1 vehicle device, 2 storage server, 4 download server */
  char reserved[4];
} RecFileInfo;
#ifdef __cplusplus
static_assert(sizeof(RecFileInfo) == 328, "RecFileInfo layout");
static_assert(__builtin_offsetof(RecFileInfo, devIdno) == 276, "RecFileInfo layout");
static_assert(__builtin_offsetof(RecFileInfo, location) == 320, "RecFileInfo layout");
#endif

/* File types and locations of a search. */
#define STRELL_FILE_PICTURE 1
#define STRELL_FILE_RECORDING 2
#define STRELL_FILE_LOG 4
#define STRELL_FILE_AUDIO 9

/* Search and download messages (code, parameter, user): 1 failed with the
   result code as parameter, 3 finished; downloads add 4 with the bytes
   written so far. */
#define STRELL_FILE_MSG_FAILED 1
#define STRELL_FILE_MSG_FINISHED 3
#define STRELL_FILE_MSG_PROGRESS 4
typedef void (*STRELL_FileMsgCB)(int code, int param, void* user);
typedef void (*STRELL_SearchFileCB)(const RecFileInfo* file, void* user);

/* Searches: the day's files of one type between two seconds of the day;
   channel -1 all, record type -1 all, alarm type 0 all. */
STRELL_API int STRELL_SFOpenSrchFile(int* handle, const char* idno, int location, int fileType);
STRELL_API int STRELL_SFSetSearchMsgCB(int handle, void* user, STRELL_FileMsgCB callback);
STRELL_API int STRELL_SFSetSearchFileCB(int handle, void* user, STRELL_SearchFileCB callback);
STRELL_API int STRELL_SFStartSearchFile(int handle, int year, int month, int day, int recordType, int channel,
                                        int beginSecond, int endSecond, int alarmType);
STRELL_API int STRELL_SFStartSearchFile1078(int handle, int year, int month, int day, int recordType, int channel,
                                            int beginSecond, int endSecond, unsigned alarmMaskLow,
                                            unsigned alarmMaskHigh, unsigned char resourceType,
                                            unsigned char streamType, unsigned char storageType, int alarmType);
STRELL_API int STRELL_SFStopSearchFile(int handle);
STRELL_API int STRELL_SFCloseSearchFile(int handle);

/* Whole-file downloads: the file's bytes as the device keeps them (H.264
   elementary stream, JPEG or G.711A). A failed download leaves no file. */
STRELL_API int STRELL_DFOpenDownFile(int* handle, int fileType);
STRELL_API int STRELL_DFSetDFileMsgCB(int handle, void* user, STRELL_FileMsgCB callback);
STRELL_API int STRELL_DFStartDownFile(int handle, const RecFileInfo* file, const char* localPath);
STRELL_API int STRELL_DFStopDownFile(int handle);
STRELL_API int STRELL_DFCloseDownFile(int handle);
/* KB/s over the last second. */
STRELL_API int STRELL_DFGetFlowRate(int handle, int* rate);

/* Remote playback of a recording into a window, and downloads of a time
   span of it. Messages: -20 loading, -21 loaded (first picture), -18 the
   device asks for a password (the library's thread waits for
   STRELL_PBSetPassword, a stop, or its time-out, then ends with -1), -16 the
   playback reached its end, -12 a span download finished, -9 the file or the
   connection failed, -1 no password given in time. Positions are ms from the
   file's begin. */
typedef void (*STRELL_PlayMsgCB)(int code, void* user);
/* frame, length, frame type, time stamp (ms), payload type, extra
   information, user. With extra information 1 the data is the device's
   extra-information block (frame type STRELL_FRAME_EXTRA_INFO), handed on just
   before the picture it goes with, with that picture's time stamp. Little-endian:
   flags (bit 0 block A, bit 1 block B, bit 2 block C, bit 3 position), the
   block's length, 8 unused bytes, then the blocks present in that order
   (8, 4, 12 and 51 bytes). */
typedef void (*STRELL_PlayDataCB)(const char* data, int length, int frameType, int timeStamp, int payloadType,
                                  int extraInfo, void* user);

#define STRELL_FRAME_EXTRA_INFO 0x63643400

#define STRELL_PB_MSG_FAILED -1
#define STRELL_PB_MSG_CHAN_FAILED -9
#define STRELL_PB_MSG_DOWN_FINISHED -12
#define STRELL_PB_MSG_END -16
#define STRELL_PB_MSG_PASSWORD -18
#define STRELL_PB_MSG_LOADING -20
#define STRELL_PB_MSG_LOADED -21

STRELL_API int STRELL_PBOpenPlayBack(int* handle);
STRELL_API int STRELL_PBSetPlayMsgCallBack(int handle, void* user, STRELL_PlayMsgCB callback);
STRELL_API int STRELL_PBSetUsrDataCallBack(int handle, void* user, STRELL_PlayDataCB callback);
STRELL_API int STRELL_PBStartPlayback(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs,
                                      int iframeOnly, HWND window, int rgb16);
STRELL_API int STRELL_PBStartPlaybackEx(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs,
                                        int iframeOnly, HWND window, int rgb16, int bufferBytes);
STRELL_API int STRELL_PBStopPlayback(int handle);
STRELL_API int STRELL_PBClosePlayback(int handle);
STRELL_API int STRELL_PBPause(int handle, int pause);
/* Speed: 0 normal, 1 to 5 twice as fast per level, -1 to -4 half as fast per level. */
STRELL_API int STRELL_PBSetPlayFast(int handle, int level);
/* Key frames backwards from the position, level as for the speed; 0 ends it. */
STRELL_API int STRELL_PBSetIFrameBack(int handle, int level);
/* Slow play: value ms are added to the time between two pictures; 0 ends it. */
STRELL_API int STRELL_PBSetBackTimes(int handle, int value);
STRELL_API int STRELL_PBSetPlayIFrame(int handle, int on);
/* Play type 10: the next start uses the JT/T 1078 mode and speed of
   STRELL_PBSetPlayParam (mode 0 normal, 1 fast, 2 key frames backwards,
   3 key frames only; speed 1 to 5 = 1x to 16x). */
STRELL_API int STRELL_PBSetPlayType(int handle, int type);
STRELL_API int STRELL_PBSetPlayParam(int handle, int mode, int speed);
STRELL_API int STRELL_PBPlaySound(int handle, int on);
STRELL_API int STRELL_PBSetVolume(int handle, int volume);
STRELL_API int STRELL_PBSetPlayTime(int handle, int ms);
STRELL_API int STRELL_PBGetPlayTime(int handle, int* ms);
STRELL_API int STRELL_PBGetFlowRate(int handle, int* rate);
STRELL_API int STRELL_PBCaptureBMP(int handle, const char* bmpPath);
STRELL_API int STRELL_PBAdjustedWndRect(int handle);
STRELL_API int STRELL_PBSetPassword(int handle, const char* password);
/* Downloads the span as an H.264 elementary stream; -12 when done. */
STRELL_API int STRELL_PBStartDown(int handle, const RecFileInfo* file, int channel, int beginMs, int endMs,
                                  int reserved, const char* localPath, int reserved2);
STRELL_API int STRELL_PBStopDown(int handle);
STRELL_API int STRELL_PBGetDownTime(int handle, int* ms);

/* Transparent data with a device: open connects at once; what the device
   sends arrives at the data callback. */
typedef void (*STRELL_TranMsgCB)(int code, void* user);
typedef void (*STRELL_TranDataCB)(const char* data, int length, void* user);

STRELL_API int STRELL_QTOpenQueryTransparent(int* handle, const char* idno);
STRELL_API int STRELL_QTSetQueryTransparentMsgCB(int handle, void* user, STRELL_TranMsgCB callback);
STRELL_API int STRELL_QTSetQueryTransparentDataCB(int handle, void* user, STRELL_TranDataCB callback);
STRELL_API int STRELL_QTSendTranData(int handle, const char* text);
STRELL_API int STRELL_QTStopQueryTransparent(int handle);
STRELL_API int STRELL_QTCloseQueryTransparent(int handle);
