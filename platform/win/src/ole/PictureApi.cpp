// OLE pictures over GDI bitmaps.
#include <olectl.h>

#include <atomic>
#include <cmath>

namespace {

// HIMETRIC units are hundredths of a millimetre, 2540 to the inch. Pixels are taken at a fixed 96
// per inch, whatever the device context says.
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;

// Multiplies in double, so the product of two LONGs cannot overflow, and rounds to the nearest
// unit. 100 pixels give 100 * 2540 / 96 = 2645.8, hence 2646. The denominator must not be 0.
LONG Scale(LONG value, LONG numerator, LONG denominator) {
  return static_cast<LONG>(std::lround(static_cast<double>(value) * numerator / denominator));
}

LONG ToHimetric(LONG pixels) { return Scale(pixels, kHimetricPerInch, kPixelsPerInch); }

class BitmapPicture final : public IPicture {
 public:
  BitmapPicture(HBITMAP bitmap, HPALETTE palette, BOOL own) : bitmap_(bitmap), palette_(palette), own_(own) {
    BITMAP info{};
    // If the bitmap cannot be queried, both sizes stay 0 and Render refuses to draw.
    if (bitmap_ != nullptr && GetObjectW(bitmap_, sizeof(info), &info) != 0) {
      widthPx_ = info.bmWidth;
      heightPx_ = info.bmHeight;
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPicture)) {
      *object = static_cast<IPicture*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone once the object is deleted.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The handle is lent, not given: the picture keeps its ownership, and with `own_` set the bitmap
  // dies with the last reference.
  HRESULT STDMETHODCALLTYPE get_Handle(OLE_HANDLE* handle) override {
    if (handle == nullptr) return E_POINTER;
    *handle = reinterpret_cast<OLE_HANDLE>(bitmap_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_hPal(OLE_HANDLE* palette) override {
    if (palette == nullptr) return E_POINTER;
    *palette = reinterpret_cast<OLE_HANDLE>(palette_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Type(SHORT* type) override {
    if (type == nullptr) return E_POINTER;
    *type = bitmap_ != nullptr ? PICTYPE_BITMAP : PICTYPE_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC* width) override {
    if (width == nullptr) return E_POINTER;
    *width = ToHimetric(widthPx_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC* height) override {
    if (height == nullptr) return E_POINTER;
    *height = ToHimetric(heightPx_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                                   OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc,
                                   LPCRECT) override {
    if (dc == nullptr) return E_INVALIDARG;
    // An empty picture has nothing to draw, which counts as success.
    if (bitmap_ == nullptr) return S_OK;
    const LONG widthHm = ToHimetric(widthPx_), heightHm = ToHimetric(heightPx_);
    // The bitmap's sizes are divisors below, so 0 must not get through.
    if (widthHm == 0 || heightHm == 0 || cxSrc == 0 || cySrc == 0) return CTL_E_INVALIDPROPERTYVALUE;
    // HIMETRIC runs upward from the bottom edge; bitmap rows run down from the top.
    const int left = Scale(xSrc, widthPx_, widthHm);
    // Dividing by the rounded HIMETRIC size makes the full extent map back to exactly the full
    // pixel count. A bitmap of 96 by 48 pixels measures 2540 by 1270; the usual call with `ySrc`
    // 1270 and `cySrc` -1270 gives top 0 and height 48. With `ySrc` 0 and `cySrc` 1270 it gives
    // top 48 and height -48.
    const int width = Scale(cxSrc, widthPx_, widthHm);
    const int top = Scale(heightHm - ySrc, heightPx_, heightHm);
    const int height = Scale(-cySrc, heightPx_, heightHm);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    // A source running downward (a positive cySrc) is drawn mirrored, as StretchBlt does.
    const BOOL drawn = StretchBlt(dc, x, y, cx, cy, source, left, top, width, height, SRCCOPY);
    // The bitmap has to leave the context before that is deleted: GDI lets a bitmap be selected
    // into only one context at a time and will not delete one that is still selected.
    SelectObject(source, old);
    DeleteDC(source);
    return drawn ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE set_hPal(OLE_HANDLE palette) override {
    // Only stored for get_hPal to return; Render does not select it.
    palette_ = reinterpret_cast<HPALETTE>(palette);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurDC(HDC* dc) override {
    if (dc == nullptr) return E_POINTER;
    *dc = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_KeepOriginalFormat(BOOL* keep) override {
    if (keep == nullptr) return E_POINTER;
    *keep = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_KeepOriginalFormat(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PictureChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SaveAsFile(IStream*, BOOL, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Attributes(DWORD* attributes) override {
    if (attributes == nullptr) return E_POINTER;
    *attributes = 0;  // a bitmap is neither scalable nor transparent
    return S_OK;
  }

 private:
  // Private, so the object can live only on the heap and ends through Release. Without `own_` the
  // bitmap stays the caller's and must outlive the picture.
  ~BitmapPicture() {
    if (own_ && bitmap_ != nullptr) DeleteObject(bitmap_);
  }

  // Starts at 1, the creator's own reference.
  std::atomic<ULONG> references_{1};
  HBITMAP bitmap_;
  HPALETTE palette_;
  BOOL own_;
  LONG widthPx_ = 0;
  LONG heightPx_ = 0;
};

}  // namespace

WIN_EXTERN_C_BEGIN

const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

HRESULT WINAPI OleCreatePictureIndirect(LPPICTDESC desc, REFIID riid, BOOL own, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (desc == nullptr) return E_INVALIDARG;
  if (desc->picType != PICTYPE_BITMAP && desc->picType != PICTYPE_NONE) return E_NOTIMPL;
  const bool bitmap = desc->picType == PICTYPE_BITMAP;
  // The bitmap member of the description's union is read only when the type says it is there.
  auto* picture = new BitmapPicture(bitmap ? desc->bmp.hbitmap : nullptr, bitmap ? desc->bmp.hpal : nullptr, own);
  const HRESULT result = picture->QueryInterface(riid, object);
  // Gives up the creator's reference. After a successful query the caller's remains; after a
  // failed one the count reaches 0 and the picture is destroyed, together with its bitmap if `own`
  // was set.
  picture->Release();
  return result;
}

WIN_EXTERN_C_END
