/*
 * Wraps GDI handles in objects that delete them on destruction. Create methods pass a fresh handle
 * to Attach, which makes the object its owner, while FromHandle lends a temporary wrapper from a
 * per-thread map. DeleteTempMap ends the life of those wrappers, so a pointer from FromHandle must
 * not be kept past it.
 */
#include "GdiObject.h"

#include <map>
#include <memory>
#include <typeindex>

#include "DC.h"
#include "afx.h"

namespace {

// One temporary per class and handle: a handle first wrapped as a CGdiObject is
// wrapped again when a caller asks for it as a CBrush.
thread_local std::map<std::pair<std::type_index, HGDIOBJ>, std::unique_ptr<CGdiObject>> t_temporaryObjects;

constexpr int kPointsPerInch = 72;

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const { return m_hObject; }

HGDIOBJ CGdiObject::SafeHandleOf(const CGdiObject* object) { return object ? object->m_hObject : nullptr; }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  // A null handle, as a failed GDI create call gives, makes the create method return FALSE. An
  // object that already holds a handle refuses another, so empty it before creating again.
  if (object == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // Detach clears the member before the GDI call, so the object is empty even if the deletion
  // fails.
  return ::DeleteObject(Detach());
}

template <class T>
T* CGdiObject::TemporaryFor(HGDIOBJ object) {
  if (object == nullptr) return nullptr;
  // The class is part of the key, so a slot found for T holds a T and the static_cast below is
  // valid.
  std::unique_ptr<CGdiObject>& wrapper = t_temporaryObjects[{std::type_index(typeid(T)), object}];
  if (!wrapper) {
    wrapper = std::make_unique<T>();
    wrapper->m_hObject = object;
  }
  return static_cast<T*>(wrapper.get());
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ object) { return TemporaryFor<CGdiObject>(object); }

void PASCAL CGdiObject::DeleteTempMap() {
  // The wrapped handles belong to others.
  for (auto& entry : t_temporaryObjects) entry.second->Detach();
  // Destroying the wrappers runs DeleteObject, which finds the null handles left by the loop and
  // deletes nothing.
  t_temporaryObjects.clear();
}

CPen* PASCAL CPen::FromHandle(HPEN pen) { return TemporaryFor<CPen>(pen); }

CBrush* PASCAL CBrush::FromHandle(HBRUSH brush) { return TemporaryFor<CBrush>(brush); }

CFont* PASCAL CFont::FromHandle(HFONT font) { return TemporaryFor<CFont>(font); }

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP bitmap) { return TemporaryFor<CBitmap>(bitmap); }

CRgn* PASCAL CRgn::FromHandle(HRGN region) { return TemporaryFor<CRgn>(region); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) { return Attach(::CreatePatternBrush(*bitmap)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
  return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc) {
  LOGFONTW font{};
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfHeight = pointSize;
  // Copying one character less than the field holds keeps the last zero of the cleared struct as
  // terminator, so a longer name is cut.
  wcsncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&font, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* font, CDC* dc) {
  // The screen DC is borrowed only when the caller gives none, and just that one is released
  // below.
  HDC screen = dc ? nullptr : ::GetDC(nullptr);
  HDC measuring = dc ? dc->m_hDC : screen;
  LOGFONTW scaled = *font;
  // lfHeight arrives in tenths of a point.
  const int64_t pixels = int64_t{font->lfHeight} * ::GetDeviceCaps(measuring, LOGPIXELSY);
  // Adding half the divisor rounds to the nearest pixel, and the minus sign asks for character
  // height instead of cell height. For 10 points at 96 dpi, 100 * 96 = 9600, plus 360 is 9960, and
  // divided by 720 that gives 13, so lfHeight is -13.
  scaled.lfHeight = -static_cast<LONG>((pixels + kPointsPerInch * 5) / (kPointsPerInch * 10));
  if (screen) ::ReleaseDC(nullptr, screen);
  return CreateFontIndirect(&scaled);
}

BOOL CBitmap::LoadBitmap(LPCTSTR resourceName) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), resourceName)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}
