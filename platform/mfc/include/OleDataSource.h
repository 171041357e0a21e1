// COleDataSource: the giving side of a data transfer. It keeps media by
// clipboard format (and owns them), and offers them through its IDataObject
// to a drag or to the OLE clipboard.
//
// The object is reference counted: it starts with one reference, which
// InternalRelease gives back (deleting a heap object at zero). SetClipboard
// hands that reference to the clipboard, so only heap objects may use it.
#pragma once

#include <ole2.h>

#include <vector>

#include "CmdTarget.h"

class COleDataSource : public CCmdTarget {
 public:
  COleDataSource();
  ~COleDataSource() override;
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  // Keeps the block (the source frees it); replaces an earlier one of the format.
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
  // Keeps the medium (the source releases it); replaces an earlier one of the format.
  void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
  void Empty();

  // Runs a drag of the cached data; the effect done, DROPEFFECT_NONE when
  // cancelled or nothing took it. Esc cancels; releasing the button drops.
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT lpRectStartDrag = nullptr);
  // Puts the data on the OLE clipboard, which then owns this (heap) object.
  void SetClipboard();

  LPDATAOBJECT GetIDataObject(BOOL bAddRef);
  DWORD InternalAddRef();
  DWORD InternalRelease();

 protected:
  // At the last release: deletes the object.
  virtual void OnFinalRelease();

 private:
  struct CachedMedium {
    FORMATETC format;
    STGMEDIUM medium;
  };

  class DataObject : public IDataObject {
   public:
    explicit DataObject(COleDataSource& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advises) override;

   private:
    COleDataSource& owner_;
  };

  const CachedMedium* Find(const FORMATETC& format) const;
  void Store(CLIPFORMAT cfFormat, const STGMEDIUM& medium, LPFORMATETC lpFormatEtc);

  std::vector<CachedMedium> cache_;
  DataObject dataObject_;
  DWORD refs_ = 1;
  bool destroying_ = false;
};
