// Files dropped on a window: the CF_HDROP block.
#pragma once

#include "windows.h"

// Followed by the file names, each ended by a zero, the list ended by one
// more zero; wide names when fWide is set.
typedef struct _DROPFILES {
  DWORD pFiles;  // offset of the names from the start of the block
  POINT pt;
  BOOL fNC;
  BOOL fWide;
} DROPFILES, *LPDROPFILES;

WIN_EXTERN_C_BEGIN

// iFile 0xFFFFFFFF: the number of files. Otherwise copies file iFile
// (cut to cch - 1 characters) and answers its length; with a null buffer
// answers the length it needs, without the terminator.
WINBASEAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
WINBASEAPI BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT* ppt);
WINBASEAPI void WINAPI DragFinish(HDROP hDrop);

WIN_EXTERN_C_END

#define DragQueryFile DragQueryFileW
