// Pictures as bitmaps, icons and cursors, and streams over memory.
#pragma once

#include "objidl.h"
#include "win/base.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define IMAGE_ENHMETAFILE 3

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COLOR 0x00000002
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_COPYFROMRESOURCE 0x00004000
#define LR_SHARED 0x00008000

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

WIN_EXTERN_C_BEGIN
// A BMP file as a bitmap, an ICO or CUR file as an icon or cursor: from a file
// with LR_LOADFROMFILE, else the module's picture of that name or id.
WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
WINBASEAPI HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);

// A stream over a global memory block; a null block gives a new growing one.
// Writes past the end of a given block fail.
WINBASEAPI HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
// A growing stream over a copy of the bytes; null when out of memory.
WINBASEAPI IStream* WINAPI SHCreateMemStream(const BYTE* pInit, UINT cbInit);
WIN_EXTERN_C_END

#define LoadImage LoadImageW
#define LoadBitmap LoadBitmapW
