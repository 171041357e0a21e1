// The OLE clipboard of the process: the data object last put there.
#include <ole2.h>

#include <mutex>

namespace {

std::mutex g_mutex;
IDataObject* g_clipboard = nullptr;

}  // namespace

WIN_EXTERN_C_BEGIN

HRESULT WINAPI OleSetClipboard(LPDATAOBJECT pDataObj) {
  // The new reference comes before the old one is released, so setting the same object again
  // cannot destroy it. Null empties the clipboard.
  if (pDataObj) pDataObj->AddRef();
  IDataObject* previous = nullptr;
  {
    std::lock_guard lock(g_mutex);
    previous = g_clipboard;
    g_clipboard = pDataObj;
  }
  if (previous) previous->Release();
  return S_OK;
}

HRESULT WINAPI OleGetClipboard(LPDATAOBJECT* ppDataObj) {
  if (!ppDataObj) return E_INVALIDARG;
  std::lock_guard lock(g_mutex);
  *ppDataObj = g_clipboard;
  if (!g_clipboard) return E_FAIL;
  // Under the lock, so a concurrent OleSetClipboard cannot release the object first.
  g_clipboard->AddRef();
  return S_OK;
}

WIN_EXTERN_C_END
