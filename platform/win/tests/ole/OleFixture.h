// Small COM objects for the drag and drop tests: a data object with one
// HGLOBAL format, a drop target that records its calls and answers a fixed
// effect, and a drop source with the usual rules (Esc cancels, releasing the
// left button drops).
#pragma once

#include <ole2.h>

#include <cstring>
#include <string>
#include <vector>

// Counts references without ever deleting the object. The count starts at 1 for the test that owns
// the object, so Refs() returning to 1 shows that the code under test has released all it took.
// The COM classes below forward their AddRef and Release here. The counter is a plain integer, so
// an object must stay on one thread.
class RefCounted {
 public:
  ULONG AddRefImpl() { return ++refs_; }
  ULONG ReleaseImpl() { return --refs_; }  // objects live on the test's stack
  ULONG Refs() const { return refs_; }

 private:
  ULONG refs_ = 1;
};

// Offers a fixed run of bytes in one clipboard format, as global memory only.
class BytesDataObject : public IDataObject, public RefCounted {
 public:
  BytesDataObject(CLIPFORMAT format, std::string bytes) : format_(format), bytes_(std::move(bytes)) {}

  // The interface id is not looked at, so callers should ask only for the interface this class
  // implements. The pointer handed out carries a reference that the caller must release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // Each call makes a fresh copy. With pUnkForRelease left null below, the caller owns the block
    // and frees it through ReleaseStgMedium. The memory is movable, so it has to be locked to get
    // an address.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    std::memcpy(GlobalLock(block), bytes_.data(), bytes_.size());
    GlobalUnlock(block);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // tymed is a set of bits, so a caller that accepts several media matches as long as global
    // memory is among them. Aspect and index are not compared.
    return format->cfFormat == format_ && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  CLIPFORMAT format_;
  std::string bytes_;
};

// Logs what the drag loop calls and passes in, and answers with preset effects: enterAnswer_ in
// DragEnter, answer_ in DragOver and Drop. The two are equal unless a test sets them apart.
class RecordingDropTarget : public IDropTarget, public RefCounted {
 public:
  RecordingDropTarget(CLIPFORMAT format, DWORD answer) : format_(format), answer_(answer), enterAnswer_(answer) {}
  // Sets both answers, so SetEnterAnswer has to be called after it or its value is lost.
  void SetAnswer(DWORD answer) { answer_ = enterAnswer_ = answer; }
  // A target that decides only in DragOver answers nothing on entering.
  void SetEnterAnswer(DWORD answer) { enterAnswer_ = answer; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    calls.push_back("enter");
    enterKeys = keys;
    // On entry the effect holds what the source allows. It must be saved before the answer
    // overwrites it.
    offered = *effect;
    *effect = Answer(data);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    calls.push_back("over");
    lastPoint = point;
    *effect = answer_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    calls.push_back("leave");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    calls.push_back("drop");
    lastPoint = point;
    FORMATETC format{format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) == S_OK) {
      // The length comes from the block and not from a terminator, because the bytes may contain
      // zeros. The copy has to be finished before ReleaseStgMedium frees the block.
      dropped.assign(static_cast<const char*>(GlobalLock(medium.hGlobal)), GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    *effect = answer_;
    return S_OK;
  }

  // One word for each call, in order, so a test can compare the whole sequence at once.
  std::vector<std::string> calls;
  DWORD enterKeys = 0;
  DWORD offered = 0;
  POINTL lastPoint{};
  std::string dropped;

 private:
  DWORD Answer(IDataObject* data) {
    FORMATETC format{format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // Data without the wanted format is refused on entering, whatever answer is set. DragOver and
    // Drop do not repeat this check.
    return data->QueryGetData(&format) == S_OK ? enterAnswer_ : DROPEFFECT_NONE;
  }
  CLIPFORMAT format_;
  DWORD answer_;
  DWORD enterAnswer_;
};

class StandardDropSource : public IDropSource, public RefCounted {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    ++queries;
    // Esc is looked at first, so it cancels even when the button has been released by then.
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    feedback.push_back(effect);
    // Asks the drag loop to show its own cursor for the effect.
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

  int queries = 0;
  // One entry for each call, so an effect reported twice in a row appears twice.
  std::vector<DWORD> feedback;
};
