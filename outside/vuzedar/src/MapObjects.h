// What a map shows besides its basemap: vehicles, markers and tracks, held in
// WGS-84 world coordinates for drawing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PopupHtml.h"
#include "Projection.h"
#include "VehicleMenus.h"

namespace vuz {

struct Vehicle {
  int key = 0;
  std::string name;     // UTF-8, as drawn
  int kind = 0;         // icon shape
  int image = 1;        // icon colour by state
  int direction = 0;    // sector 0..7, or a heading in degrees above 7
  bool placed = false;  // has a position
  WorldPoint at{0, 0};
  std::string speed, time;  // UTF-8
  VehicleMenus menus;

  // The client's tip text (HTML) and a balloon of its own: few vehicles have
  // either, so they are kept apart, made when first set.
  const std::wstring& Status() const;
  const PopupContent& Balloon() const;
  void SetStatus(std::wstring_view status);
  void SetBalloon(PopupContent balloon);

 private:
  struct Tip {
    std::wstring status;
    PopupContent balloon;
  };
  Tip& TipToSet();
  void DropEmptyTip();

  std::unique_ptr<Tip> tip_;
};

struct Marker {
  int handle = 0;
  int kind = 0;
  std::wstring name;
  std::vector<WorldPoint> points;
  uint32_t colour = 0xFF3B82F6;  // 0xAARRGGBB
  PopupContent popup;
  std::wstring label;
  bool defined = false;
};

struct TrackMarker {
  int key = 0;
  int kind = 0;
  int direction = 0;
  bool placed = false;
  bool show = false;
  WorldPoint at{0, 0};
  std::wstring name, status, speed, time;
};

struct Track {
  int handle = 0;
  uint32_t colour = 0xFF2563EB;
  std::vector<WorldPoint> drawn;
  std::vector<WorldPoint> pending;
  std::map<int, TrackMarker> markers;
  int selectedMarker = -1;
};

// Colour texts "FF0000", "#FF0000" or "#FF000080" (with alpha); `fallback` otherwise.
uint32_t ParseColour(const std::wstring& text, uint32_t fallback);
// A comma-separated list of numbers; false for anything else.
bool ParseNumberList(const std::wstring& text, std::vector<double>* values);
// One number; false when the text is not one or not finite.
bool ParseNumber(const wchar_t* text, double* value);

}  // namespace vuz
