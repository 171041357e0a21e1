/*
 * Wraps an IDataObject pointer so that callers can query it and fetch data by clipboard format.
 * Attach or AttachClipboard supplies the pointer and a flag saying whether this wrapper gives up a
 * reference at the end. With nothing attached, the queries fail quietly. Attaching again first
 * lets go of the earlier object.
 */
#include "OleDataObject.h"

namespace {

FORMATETC FormatFor(CLIPFORMAT format, LPFORMATETC given, DWORD tymed) {
  if (given) return *given;
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
}

}  // namespace

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease) {
  Release();
  m_lpDataObject = lpDataObject;
  m_bAutoRelease = bAutoRelease;
}

// Clears the pointer without calling its Release, so a reference the wrapper held passes to the
// caller.
LPDATAOBJECT COleDataObject::Detach() {
  LPDATAOBJECT object = m_lpDataObject;
  m_lpDataObject = nullptr;
  return object;
}

void COleDataObject::Release() {
  if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
}

BOOL COleDataObject::AttachClipboard() {
  LPDATAOBJECT object = nullptr;
  if (FAILED(::OleGetClipboard(&object)) || !object) return FALSE;
  Attach(object, TRUE);
  return TRUE;
}

LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef) {
  if (m_lpDataObject && bAddRef) m_lpDataObject->AddRef();
  return m_lpDataObject;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc) {
  if (!m_lpDataObject) return FALSE;
  // A tymed of -1 sets all the bits, so a medium of whatever kind matches unless the caller gave
  // its own FORMATETC.
  FORMATETC format = FormatFor(cfFormat, lpFormatEtc, static_cast<DWORD>(-1));
  return m_lpDataObject->QueryGetData(&format) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc) {
  if (!m_lpDataObject || !lpStgMedium) return FALSE;
  FORMATETC format = FormatFor(cfFormat, lpFormatEtc, static_cast<DWORD>(-1));
  *lpStgMedium = STGMEDIUM{};
  return m_lpDataObject->GetData(&format, lpStgMedium) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc) {
  if (!m_lpDataObject) return nullptr;
  FORMATETC format = FormatFor(cfFormat, lpFormatEtc, TYMED_HGLOBAL);
  // Overrides the caller's FORMATETC too, because the result must be an HGLOBAL.
  format.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium{};
  if (m_lpDataObject->GetData(&format, &medium) != S_OK) return nullptr;
  if (medium.tymed != TYMED_HGLOBAL) {
    ::ReleaseStgMedium(&medium);
    return nullptr;
  }
  // No release object means the receiver owns the block, so it goes out without copying.
  if (!medium.pUnkForRelease) return medium.hGlobal;
  // The block stays the source's: hand out a copy.
  HGLOBAL copy = static_cast<HGLOBAL>(OleDuplicateData(medium.hGlobal, 0, 0));
  ::ReleaseStgMedium(&medium);
  return copy;
}
