// OLE set-up per thread, the interface ids of data transfer and drag and
// drop, and the release of data media.
#include <ole2.h>

#include <cstring>

namespace {
// Balances initialization per thread; another thread's calls do not count here.
thread_local int t_oleInitCount = 0;
}

WIN_EXTERN_C_BEGIN

const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT WINAPI OleInitialize(LPVOID) {
  CoInitialize(nullptr);
  return t_oleInitCount++ == 0 ? S_OK : S_FALSE;
}

void WINAPI OleUninitialize(void) {
  // A surplus call stops here, so it cannot take away a COM initialization made by someone else on
  // the thread.
  if (t_oleInitCount == 0) return;
  --t_oleInitCount;
  CoUninitialize();
}

// Copies the bytes of a global memory block into a new one that the caller owns. Flags of 0 mean a
// movable block; a failed lock or allocation gives null.
HANDLE WINAPI OleDuplicateData(HANDLE hSrc, CLIPFORMAT, UINT uiFlags) {
  const HGLOBAL source = static_cast<HGLOBAL>(hSrc);
  const SIZE_T size = GlobalSize(source);
  const void* from = GlobalLock(source);
  if (!from) return nullptr;
  HGLOBAL copy = GlobalAlloc(uiFlags ? uiFlags : GMEM_MOVEABLE, size);
  if (copy) {
    std::memcpy(GlobalLock(copy), from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(source);
  return copy;
}

void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium) {
  if (!pmedium) return;
  // With `pUnkForRelease` set, that object answers for the data, so only it is released and the
  // medium's own handle is left alone.
  if (pmedium->pUnkForRelease) {
    pmedium->pUnkForRelease->Release();
  } else {
    switch (pmedium->tymed) {
      case TYMED_HGLOBAL: GlobalFree(pmedium->hGlobal); break;
      case TYMED_ISTREAM: if (pmedium->pstm) pmedium->pstm->Release(); break;
      case TYMED_ISTORAGE: if (pmedium->pstg) pmedium->pstg->Release(); break;
      case TYMED_FILE: CoTaskMemFree(pmedium->lpszFileName); break;
      case TYMED_GDI: DeleteObject(pmedium->hBitmap); break;
      default: break;
    }
  }
  // The reset makes a second call harmless: TYMED_NULL reaches the default case and nothing is
  // released twice.
  pmedium->tymed = TYMED_NULL;
  pmedium->hGlobal = nullptr;
  pmedium->pUnkForRelease = nullptr;
}

WIN_EXTERN_C_END
