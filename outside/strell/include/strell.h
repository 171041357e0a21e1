/* The media library: live streams, voice, snapshots, remote files and
   playback from the platform's media server. Handles are non-zero integers;
   results are 0 on success unless said otherwise. Callbacks run on the
   library's threads; once a Set...CallBack call with a null callback has
   returned, the old callback is not called again. */
#pragma once

#ifdef __cplusplus
#define STRELL_API extern "C" __attribute__((visibility("default")))
#else
#define STRELL_API extern __attribute__((visibility("default")))
#endif

#define STRELL_OK 0
#define STRELL_ERR -1

/* Stream messages. */
#define STRELL_REAL_MSG_RUNNING 0
#define STRELL_REAL_MSG_USR_NORIGHT -2
#define STRELL_REAL_MSG_CHAN_FAILED -9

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
/* Stream control: 0 close, 1 switch between main and sub stream, 2 pause,
   3 resume, 4 close talk-back, 5 to 7 passed to the device unchanged. */
STRELL_API int STRELL_AVPlayCtrl1078(int handle, int code);
/* Received kbit/s over the last second. */
STRELL_API int STRELL_GetFlowRate(int handle, int* rate);

/* Voice sessions: talk-back (TB), listening (RA) and broadcast (BC). Codecs:
   2 ADPCM, 1 G.726, 10 G.711A, 11 G.711U. Messages: 0 running, -13 the
   session ended (connection lost), -14 the device refused it. The microphone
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
