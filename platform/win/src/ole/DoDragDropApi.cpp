// DoDragDrop: one drag at a time per thread, run by a DragTracker.
#include <ole2.h>

#include "DragTracker.h"

namespace {
thread_local bool t_dragging = false;
}

WIN_EXTERN_C_BEGIN

HRESULT WINAPI DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect) {
  if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
  *pdwEffect = DROPEFFECT_NONE;
  if (t_dragging) return E_UNEXPECTED;
  t_dragging = true;
  HRESULT result = E_FAIL;
  {
    qw::ole::DragTracker tracker(pDataObj, pDropSource, dwOKEffects);
    result = tracker.Run(pdwEffect);
  }
  t_dragging = false;
  return result;
}

WIN_EXTERN_C_END
