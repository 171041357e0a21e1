// CImageList: owns an image list handle and forwards to the image-list calls.
#pragma once

#include <commctrl.h>

#include "Object.h"

class CImageList : public CObject {
 public:
  CImageList() = default;
  ~CImageList() override;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // A strip bitmap from the resources, cut into images `cx` wide.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  // A copy of another list.
  BOOL Create(CImageList* pImageList);

  // The object that holds `hImageList`, else a temporary wrapper that does not
  // own it and lives until the thread is next idle.
  static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
  static CImageList* PASCAL FromHandlePermanent(HIMAGELIST hImageList);
  static void PASCAL DeleteTempMap();

  // Fails while the object holds a list.
  BOOL Attach(HIMAGELIST hImageList);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }

  int GetImageCount() const;
  BOOL SetImageCount(UINT uNewCount);
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
  COLORREF SetBkColor(COLORREF cr);
  COLORREF GetBkColor() const;

  int Add(HBITMAP hbmImage, HBITMAP hbmMask);
  int Add(HBITMAP hbmImage, COLORREF crMask);
  int Add(HICON hIcon);
  BOOL Replace(int nImage, HBITMAP hbmImage, HBITMAP hbmMask);
  int Replace(int nImage, HICON hIcon);
  BOOL Remove(int nImage);

  BOOL Draw(HDC hdc, int nImage, POINT pt, UINT nStyle);
  HICON ExtractIcon(int nImage);

  HIMAGELIST m_hImageList = nullptr;

 private:
  BOOL AttachCreated(HIMAGELIST created);
};
