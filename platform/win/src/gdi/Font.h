// A logical font and the Pango description it maps to.
#pragma once

// The Windows headers first: they define TRUE and FALSE, which glib only defines when missing.
#include "GdiObject.h"

#include <pango/pango.h>

#include <string>

namespace qw::gdi {

class Font : public GdiObject {
 public:
  explicit Font(const LOGFONTW& font) : GdiObject(OBJ_FONT), font_(font) {}
  const LOGFONTW& Log() const { return font_; }
  std::wstring FaceName() const;
  // Free with pango_font_description_free.
  PangoFontDescription* CreateDescription() const;

 private:
  double EmPixels() const;

  LOGFONTW font_;
};

// Loads the aliases of the Windows face names; before Pango's first use,
// which starts its own fontconfig thread.
void PrepareFontConfig();
// One font map for the process (Pango's default one is per thread); use it
// with TextMutex() held.
PangoFontMap* SharedFontMap();

// The logical font of the user interface: 9 point Tahoma.
LOGFONTW DefaultGuiLogFont();

}  // namespace qw::gdi
