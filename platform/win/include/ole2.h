// OLE set-up, drag and drop inside the process, data media and the OLE
// clipboard.
#pragma once

#include "objbase.h"
#include "objidl.h"
#include "oleidl.h"
#include "windows.h"

#ifndef GMEM_DDESHARE
#define GMEM_DDESHARE 0x2000
#endif
#ifndef GMEM_SHARE
#define GMEM_SHARE 0x2000
#endif

#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)
#define CLIPBRD_E_CANT_OPEN ((HRESULT)0x800401D0L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)

WIN_EXTERN_C_BEGIN

// Counted per thread; S_FALSE when the thread had it already.
WINBASEAPI HRESULT WINAPI OleInitialize(LPVOID pvReserved);
WINBASEAPI void WINAPI OleUninitialize(void);

// The target gets the drags over `hwnd` and its children that have no
// target of their own; it is held (AddRef) until revoked or the window dies.
WINBASEAPI HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget);
WINBASEAPI HRESULT WINAPI RevokeDragDrop(HWND hwnd);
// Follows the mouse until the source drops or cancels; returns
// DRAGDROP_S_DROP or DRAGDROP_S_CANCEL with the effect done in *pdwEffect.
WINBASEAPI HRESULT WINAPI DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects,
                                     LPDWORD pdwEffect);

WINBASEAPI void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium);
// A new memory block with the contents of `hSrc` (GMEM_MOVEABLE unless `uiFlags` says otherwise).
WINBASEAPI HANDLE WINAPI OleDuplicateData(HANDLE hSrc, CLIPFORMAT cfFormat, UINT uiFlags);

// The process's OLE clipboard: the data object put there, held until
// replaced; null empties it. OleGetClipboard answers E_FAIL
// when it is empty.
WINBASEAPI HRESULT WINAPI OleSetClipboard(LPDATAOBJECT pDataObj);
WINBASEAPI HRESULT WINAPI OleGetClipboard(LPDATAOBJECT* ppDataObj);

WIN_EXTERN_C_END
