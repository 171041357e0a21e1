#include "GlobalFont.h"

namespace {

HFONT MakeFont(const LOGFONT& base, LONG height, LONG weight) {
  LOGFONT font = base;
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = ANSI_CHARSET;
  wcscpy_s(font.lfFaceName, L"Tahoma");
  return CreateFontIndirect(&font);
}

// Made during static initialisation, before any window exists.
const CGlobalFont& g_fonts = CGlobalFont::Instance();

}  // namespace

CGlobalFont& CGlobalFont::Instance() {
  static CGlobalFont fonts;
  return fonts;
}

CGlobalFont::CGlobalFont() {
  LOGFONT iconTitle{};
  SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(iconTitle), &iconTitle, 0);
  m_hSmall = MakeFont(iconTitle, -9, iconTitle.lfWeight);
  m_hNormal = MakeFont(iconTitle, -11, iconTitle.lfWeight);
  m_hLargeBold = MakeFont(iconTitle, -18, FW_BOLD);
}

CGlobalFont::~CGlobalFont() {
  DeleteObject(m_hSmall);
  DeleteObject(m_hNormal);
  DeleteObject(m_hLargeBold);
}
