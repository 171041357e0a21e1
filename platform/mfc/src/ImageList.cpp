/*
 * Wraps common-controls image lists and maps handles back to objects, per thread. Attach records
 * an owning object in the permanent map, and its destructor destroys the list. FromHandle prefers
 * that object and otherwise lends a temporary wrapper that owns nothing and lasts until
 * DeleteTempMap. The drawing and editing methods pass straight to the ImageList_ functions.
 */
#include "ImageList.h"

#include <memory>
#include <unordered_map>

#include "afx.h"

namespace {

struct ImageListMaps {
  std::unordered_map<HIMAGELIST, CImageList*> permanent;
  std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> temporary;
};

// Being thread-local, the maps know an attached object only on the thread that attached it.
thread_local ImageListMaps t_lists;

}  // namespace

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
  if (!hImageList) return nullptr;
  // Looking here first keeps a caller from getting a second object for a list that already has an
  // owner.
  if (CImageList* attached = FromHandlePermanent(hImageList)) return attached;
  std::unique_ptr<CImageList>& wrapper = t_lists.temporary[hImageList];
  if (!wrapper) {
    wrapper = std::make_unique<CImageList>();
    wrapper->m_hImageList = hImageList;
  }
  return wrapper.get();
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList) {
  const auto found = t_lists.permanent.find(hImageList);
  return found == t_lists.permanent.end() ? nullptr : found->second;
}

void PASCAL CImageList::DeleteTempMap() {
  std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> wrappers;
  // The swap empties the shared map first; the wrappers then die with the local one, after the
  // loop has cleared their handles so that their destructors destroy nothing.
  wrappers.swap(t_lists.temporary);
  // Wrappers never own their lists.
  for (auto& [handle, wrapper] : wrappers) wrapper->m_hImageList = nullptr;
}

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  return AttachCreated(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Create(MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
  // The bitmap is cut into images cx pixels wide: a 64 pixel strip with cx 16 gives 4 images.
  return AttachCreated(ImageList_LoadImageW(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP,
                                     LR_CREATEDIBSECTION));
}

BOOL CImageList::Create(CImageList* pImageList) {
  // The new object owns a copy, so the two lists can be changed and destroyed independently.
  return pImageList && AttachCreated(ImageList_Duplicate(pImageList->m_hImageList));
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  t_lists.permanent[hImageList] = this;
  return TRUE;
}

BOOL CImageList::AttachCreated(HIMAGELIST created) {
  if (Attach(created)) return TRUE;
  // Attach refuses when this object already holds a list; the new one then has no owner and must
  // be destroyed here.
  if (created) ImageList_Destroy(created);
  return FALSE;
}

HIMAGELIST CImageList::Detach() {
  const HIMAGELIST handle = m_hImageList;
  const auto found = t_lists.permanent.find(handle);
  // Attaching the same handle to another object overwrites the entry, so it is removed only if it
  // still points to this object.
  if (found != t_lists.permanent.end() && found->second == this) t_lists.permanent.erase(found);
  m_hImageList = nullptr;
  return handle;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detaching first takes the handle out of the map, so FromHandle cannot return this object for a
  // destroyed list.
  return ImageList_Destroy(Detach());
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }

BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const {
  return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}

COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }

COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }

int CImageList::Add(HBITMAP hbmImage, HBITMAP hbmMask) { return ImageList_Add(m_hImageList, hbmImage, hbmMask); }

int CImageList::Add(HBITMAP hbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, hbmImage, crMask);
}

int CImageList::Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }

BOOL CImageList::Replace(int nImage, HBITMAP hbmImage, HBITMAP hbmMask) {
  return ImageList_Replace(m_hImageList, nImage, hbmImage, hbmMask);
}

// An nImage of -1 appends the icon instead of replacing one; the result is the image's index, or
// -1 on failure.
int CImageList::Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }

BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }

BOOL CImageList::Draw(HDC hdc, int nImage, POINT pt, UINT nStyle) {
  return ImageList_Draw(m_hImageList, nImage, hdc, pt.x, pt.y, nStyle);
}

// Creates a new icon, which the caller must destroy.
HICON CImageList::ExtractIcon(int nImage) { return ImageList_ExtractIcon(nullptr, m_hImageList, nImage); }
