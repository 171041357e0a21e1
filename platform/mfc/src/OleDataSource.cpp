/*
 * Offers cached data to other programs through the clipboard or a drag. The Cache methods put
 * media into one list, and the nested DataObject answers OLE requests by searching it. DataObject
 * has no count of its own: its AddRef and Release go to the owning source, which deletes itself
 * when the count reaches zero. The source must therefore live on the heap unless OnFinalRelease is
 * overridden. Data has to be cached before the drag or clipboard call for a receiver to find it.
 */
#include "OleDataSource.h"

namespace {

// The drop source of a class-library drag: Esc cancels, releasing the
// button that started the drag drops, pressing the other one cancels.
class StandardDropSource : public IDropSource {
 public:
  explicit StandardDropSource(DWORD startButton) : button_(startButton) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid != IID_IUnknown && riid != IID_IDropSource) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IDropSource*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }  // lives on the caller's stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    const DWORD other = button_ == MK_LBUTTON ? MK_RBUTTON : MK_LBUTTON;
    // Cancel is tested before the drop, so pressing the other button wins even if the starting
    // button is released in the same step.
    if (escape || (keys & other)) return DRAGDROP_S_CANCEL;
    return (keys & button_) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  DWORD button_;
};

}  // namespace

COleDataSource::COleDataSource() : dataObject_(*this) {}

COleDataSource::~COleDataSource() {
  // Set first, because the Release below may bring the count to zero, and InternalRelease would
  // then delete an object already being destroyed.
  destroying_ = true;
  LPDATAOBJECT onClipboard = nullptr;
  if (SUCCEEDED(::OleGetClipboard(&onClipboard)) && onClipboard) {
    if (onClipboard == &dataObject_) ::OleSetClipboard(nullptr);
    onClipboard->Release();
  }
  Empty();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc) {
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = hGlobal;
  Store(cfFormat, medium, lpFormatEtc);
}

void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc) {
  if (lpStgMedium) Store(cfFormat, *lpStgMedium, lpFormatEtc);
}

// Takes ownership of the medium: the cache frees it on replacement, in Empty or in the destructor,
// so the caller must not free it. The explicit format and tymed override those in lpFormatEtc,
// which keeps an entry's description in step with its medium.
void COleDataSource::Store(CLIPFORMAT cfFormat, const STGMEDIUM& medium, LPFORMATETC lpFormatEtc) {
  FORMATETC format = lpFormatEtc ? *lpFormatEtc : FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, medium.tymed};
  format.cfFormat = cfFormat;
  format.tymed = medium.tymed;
  for (auto& entry : cache_) {
    // Entries are matched by clipboard format alone, so the cache holds at most one medium per
    // format, and a later one replaces the earlier.
    if (entry.format.cfFormat != cfFormat) continue;
    ::ReleaseStgMedium(&entry.medium);
    entry = CachedMedium{format, medium};
    return;
  }
  cache_.push_back(CachedMedium{format, medium});
}

void COleDataSource::Empty() {
  for (auto& entry : cache_) ::ReleaseStgMedium(&entry.medium);
  cache_.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT) {
  // A negative GetKeyState means the button is down. The drag counts as a right-button drag only
  // if the right button is down and the left is not.
  StandardDropSource source(::GetKeyState(VK_RBUTTON) < 0 && ::GetKeyState(VK_LBUTTON) >= 0 ? MK_RBUTTON
                                                                                               : MK_LBUTTON);
  DWORD effect = DROPEFFECT_NONE;
  // Keeps this object alive while the modal drag runs, whatever the target releases. The matching
  // release may delete it, so the code after that uses locals only.
  InternalAddRef();
  const HRESULT result = ::DoDragDrop(&dataObject_, &source, dwEffects, &effect);
  InternalRelease();
  return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

void COleDataSource::SetClipboard() {
  // On success the clipboard holds its own reference and the caller's is given up here, so the
  // caller must not release the source again. On failure the caller still has its reference.
  if (SUCCEEDED(::OleSetClipboard(&dataObject_))) InternalRelease();
}

LPDATAOBJECT COleDataSource::GetIDataObject(BOOL bAddRef) {
  if (bAddRef) InternalAddRef();
  return &dataObject_;
}

DWORD COleDataSource::InternalAddRef() { return ++refs_; }

DWORD COleDataSource::InternalRelease() {
  const DWORD left = --refs_;
  if (left == 0 && !destroying_) OnFinalRelease();
  return left;
}

void COleDataSource::OnFinalRelease() { delete this; }

const COleDataSource::CachedMedium* COleDataSource::Find(const FORMATETC& format) const {
  for (const auto& entry : cache_) {
    // The tymed values are bit masks, so one shared bit is enough: a request with -1 matches a
    // cached TYMED_HGLOBAL. Aspect and index are not compared.
    if (entry.format.cfFormat == format.cfFormat && (entry.format.tymed & format.tymed)) return &entry;
  }
  return nullptr;
}

// ---- The IDataObject ----------------------------------------------------------

HRESULT COleDataSource::DataObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid != IID_IUnknown && riid != IID_IDataObject) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IDataObject*>(this);
  AddRef();
  return S_OK;
}

ULONG COleDataSource::DataObject::AddRef() { return owner_.InternalAddRef(); }

ULONG COleDataSource::DataObject::Release() { return owner_.InternalRelease(); }

HRESULT COleDataSource::DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) return E_INVALIDARG;
  const CachedMedium* entry = owner_.Find(*format);
  if (!entry) return DV_E_FORMATETC;
  *medium = entry->medium;
  // The receiver gets its own duplicate to free, so the cached block stays usable for later
  // requests.
  if (entry->medium.tymed == TYMED_HGLOBAL) {
    medium->hGlobal = static_cast<HGLOBAL>(OleDuplicateData(entry->medium.hGlobal, 0, 0));
    medium->pUnkForRelease = nullptr;
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  // Other media stay the source's: releasing the copy releases this object.
  medium->pUnkForRelease = this;
  AddRef();
  return S_OK;
}

HRESULT COleDataSource::DataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT COleDataSource::DataObject::QueryGetData(FORMATETC* format) {
  if (!format) return E_INVALIDARG;
  return owner_.Find(*format) ? S_OK : DV_E_FORMATETC;
}

HRESULT COleDataSource::DataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  if (out) out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

HRESULT COleDataSource::DataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT COleDataSource::DataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** formats) {
  if (formats) *formats = nullptr;
  return E_NOTIMPL;
}

HRESULT COleDataSource::DataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
  return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT COleDataSource::DataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT COleDataSource::DataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }
