/*
 * Turns a stored LOGFONTW into a Pango font description and owns the process-wide font map.
 * CreateDescription takes the size from EmPixels, which calls CellRatio only for positive heights;
 * CellRatio then measures the family through SharedFontMap. SharedFontMap runs PrepareFontConfig
 * before it creates the map, so the face aliases are in place for the first measurement.
 */
#include "Font.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cwchar>
#include <map>
#include <mutex>

#include "TextCodec.h"

namespace qw::gdi {

namespace {

constexpr double kDefaultEmPixels = 12;

// The Windows face names the program asks for, served by the installed faces.
const char kFontAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="strong"><family>Tahoma</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>MS Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>MS Shell Dlg</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>MS Shell Dlg 2</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Microsoft Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Arial</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Segoe UI</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>System</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>宋体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="strong"><family>SimSun</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="strong"><family>新宋体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="strong"><family>NSimSun</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="strong"><family>微软雅黑</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="strong"><family>Microsoft YaHei</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
</fontconfig>
)";

// Cell height over em size of a family, for positive LOGFONT heights.
double CellRatio(const std::string& family) {
  // The lock is held across the measurement as well, so two threads asking for the same new family
  // measure it once.
  static std::mutex mutex;
  static std::map<std::string, double> ratios;
  std::lock_guard lock(mutex);
  const auto found = ratios.find(family);
  if (found != ratios.end()) return found->second;
  PangoContext* context = pango_font_map_create_context(SharedFontMap());
  PangoFontDescription* description = pango_font_description_from_string(family.c_str());
  // The absolute size is in Pango units, hence PANGO_SCALE. An em of 1000 pixels keeps rounding in
  // the metrics small against the ratio.
  pango_font_description_set_absolute_size(description, 1000.0 * PANGO_SCALE);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
  const double cell =
      (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / double(PANGO_SCALE);
  pango_font_metrics_unref(metrics);
  pango_font_description_free(description);
  g_object_unref(context);
  // A cell of 1164 pixels gives 1.164. The fallback of 1.2 keeps the ratio above zero, because
  // EmPixels divides by it.
  const double ratio = cell > 0 ? cell / 1000.0 : 1.2;
  ratios.emplace(family, ratio);
  return ratio;
}

}  // namespace

PangoFontMap* SharedFontMap() {
  // The static initialiser runs once even with several threads calling, and the map is kept for
  // the life of the process, so callers must not unref it.
  static PangoFontMap* map = [] {
    PrepareFontConfig();
    return pango_cairo_font_map_new();
  }();
  return map;
}

void PrepareFontConfig() {
  static std::once_flag once;
  std::call_once(once, [] {
    FcInit();
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kFontAliases), FcTrue);
  });
}

std::wstring Font::FaceName() const {
  // The length is bounded because a name may fill the whole array without a terminator.
  const size_t length = wcsnlen(font_.lfFaceName, LF_FACESIZE);
  return std::wstring(font_.lfFaceName, length);
}

double Font::EmPixels() const {
  // A negative height is the em size itself, so -12 gives 12. A positive one is a cell height: 16
  // with a ratio of 1.25 gives 12.8.
  if (font_.lfHeight < 0) return -font_.lfHeight;
  if (font_.lfHeight == 0) return kDefaultEmPixels;
  return font_.lfHeight / CellRatio(WideToUtf8(FaceName().empty() ? L"Tahoma" : FaceName()));
}

PangoFontDescription* Font::CreateDescription() const {
  PangoFontDescription* description = pango_font_description_new();
  const std::wstring face = FaceName();
  // The temporary UTF-8 string lives until the end of this statement, and Pango copies the name.
  pango_font_description_set_family(description, face.empty() ? "Tahoma" : WideToUtf8(face).c_str());
  pango_font_description_set_absolute_size(description, EmPixels() * PANGO_SCALE);
  // FW_DONTCARE is zero, which is no Pango weight. The other Windows weights share Pango's scale,
  // 700 being bold in both, so the cast needs no table.
  const int weight = font_.lfWeight == FW_DONTCARE ? FW_NORMAL : font_.lfWeight;
  pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(description, font_.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

LOGFONTW DefaultGuiLogFont() {
  LOGFONTW font{};
  // Negative, so it is an em size: 9 points at 96 dpi is 9 * 96 / 72 = 12 pixels.
  font.lfHeight = -12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcscpy(font.lfFaceName, L"Tahoma");
  return font;
}

}  // namespace qw::gdi
