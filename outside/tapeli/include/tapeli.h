/* The local recording library: live channels recorded to video files that
   common players open (MP4 by default, AVI or Matroska on request), under
   folders and names the library chooses, split by time or size; a search of
   those files. Results are 0 on success unless said otherwise. */
#pragma once

#include <stdint.h>

#include "win/base.h"

#ifdef __cplusplus
#define TAPELI_API extern "C" __attribute__((visibility("default")))
#else
#define TAPELI_API extern __attribute__((visibility("default")))
#endif

#define TAPELI_OK 0
#define TAPELI_ERR -1

/* Recording messages (code, param). */
#define TAPELI_MSG_RECORDING 0   /* recording runs */
#define TAPELI_MSG_FAILED 1      /* a file could not be written; recording stopped */
#define TAPELI_MSG_WRITTEN 3     /* frames were written (at most once a second) */
#define TAPELI_MSG_FILE_OPEN 7   /* param: number of the file, from 1 */
#define TAPELI_MSG_FILE_CLOSED 8 /* param: number of the file */
#define TAPELI_MSG_SECONDS 9     /* param: seconds recorded so far */

typedef void (*TAPELI_TaskMsgCB)(int code, int param, void* user);

/* One found recording, as the search-data callback hands it. */
#pragma pack(push, 1)
typedef struct LocalRecFileRecord {
  char16_t devIdno[64];  /* 0 */
  char16_t path[260];    /* 128: the file's full path */
  SYSTEMTIME begin;      /* 648 */
  SYSTEMTIME end;        /* 664 */
  int32_t channel;       /* 680: the device channel, 0-based */
  int32_t recordType;    /* 684: 0 normal */
  int32_t devId;         /* 688 */
  int32_t fileSize;      /* 692: bytes */
} LocalRecFileRecord;
#pragma pack(pop)
#ifdef __cplusplus
static_assert(sizeof(LocalRecFileRecord) == 696, "LocalRecFileRecord layout");
#endif

typedef void (*TAPELI_SearchMsgCB)(int code, int param, void* user);
typedef void (*TAPELI_SearchDataCB)(const LocalRecFileRecord* record, void* user);

/* folder: the recordings' root folder ("\\lumbo\\user_server\\"; without a
   drive letter it lies on drive C). */
TAPELI_API int TAPELI_Initialize(void* decoderLibrary, const wchar_t* folder, int reserved1, int reserved2,
                                 int reserved3);
TAPELI_API int TAPELI_SetLanguage(const wchar_t* language);
/* The client's download folder: the local search also finds the recordings
   downloaded into its per-vehicle "<name>(<IDNO>)" day folders. */
TAPELI_API int TAPELI_SetDownloadFolder(const wchar_t* folder);
TAPELI_API int TAPELI_UnInitialize(void);
/* The library's settings dialog (modal); 0 when confirmed, 1 when cancelled. */
TAPELI_API int TAPELI_ManageRec(HWND parent, int* reserved);

/* length: seconds to record, 0 until stopped. */
TAPELI_API int TAPELI_OpenRecHandle(const wchar_t* devIdno, int devId, int deviceChannel, int kind, int* handle,
                                    int length);
TAPELI_API int TAPELI_SetRecMsgCB(int handle, void* user, TAPELI_TaskMsgCB callback);
/* ".mp4" (default), ".avi" or ".mkv". */
TAPELI_API int TAPELI_SetOutputFormat(int handle, const char* format);
/* The stream header (type 1) first, then the media library's frames unchanged. */
TAPELI_API int TAPELI_InputRecData(int handle, const char* data, int length, int frameType, int param4, int param5);
TAPELI_API int TAPELI_StopRec(int handle);
TAPELI_API int TAPELI_CloseRecHandle(int handle);
/* The file being written (or written last); buffer of 260 characters. */
TAPELI_API int TAPELI_GetFileName(int handle, wchar_t* buffer);

TAPELI_API int TAPELI_OpenSearchHandle(int* handle);
TAPELI_API int TAPELI_SetSearchMsgCB(int handle, void* user, TAPELI_SearchMsgCB callback);
TAPELI_API int TAPELI_SetSearchDataCB(int handle, void* user, TAPELI_SearchDataCB callback);
/* channel -1 all; recordType -1 all; seconds from midnight of the day. The
   data callback gets every file that overlaps the span, then the message
   callback gets code 3 once. */
TAPELI_API int TAPELI_StartSearch(int handle, const wchar_t* devIdno, int channel, int recordType, int year, int month,
                                  int day, int beginSecond, int endSecond);
TAPELI_API int TAPELI_StopSearch(int handle);
TAPELI_API int TAPELI_CloseSearchHandle(int handle);
