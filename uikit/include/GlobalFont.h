// The process-wide fonts of the skinned windows, made from the system's icon
// title font with the face "Tahoma": small (-9), normal (-11) and large bold (-18).
#pragma once

#include <afxwin.h>

class CGlobalFont {
 public:
  static CGlobalFont& Instance();

  HFONT GetSmallFont() const { return m_hSmall; }
  HFONT GetNormalFont() const { return m_hNormal; }
  HFONT GetLargeBoldFont() const { return m_hLargeBold; }

  ~CGlobalFont();
  CGlobalFont(const CGlobalFont&) = delete;
  CGlobalFont& operator=(const CGlobalFont&) = delete;

 private:
  CGlobalFont();

  HFONT m_hSmall = nullptr;
  HFONT m_hNormal = nullptr;
  HFONT m_hLargeBold = nullptr;
};
