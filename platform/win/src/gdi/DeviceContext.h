// A device context: its target surface, selected objects, attributes,
// coordinate origins and clipping.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "GdiObject.h"
#include "Pen.h"
#include "Region.h"
#include "Surface.h"

namespace qw::gdi {

enum class DcKind { Memory, Window, Display, Printer, Information };

template <class T>
struct Selected {
  HGDIOBJ handle = nullptr;
  std::shared_ptr<T> object;
};

struct DcState {
  Selected<Pen> pen;
  Selected<Brush> brush;
  Selected<Font> font;
  Selected<Bitmap> bitmap;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  int mapMode = MM_TEXT;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  POINT position{0, 0};
  POINT brushOrg{0, 0};
  std::optional<Region> clip;  // device coordinates
};

class DeviceContext : public GdiObject {
 public:
  explicit DeviceContext(DcKind kind);
  ~DeviceContext() override;

  DcKind Kind() const { return kind_; }
  DcState& State() { return state_; }
  const DcState& State() const { return state_; }

  HWND Window() const { return window_; }
  void SetWindow(HWND window) { window_ = window; }
  // The surface drawn into, where device 0,0 lies on it, and what the
  // device may touch there (surface coordinates; null for all of it).
  void SetTarget(std::shared_ptr<Surface> surface, POINT offset, std::optional<Region> systemClip);
  Surface* Target() const { return surface_.get(); }
  std::shared_ptr<Surface> TargetShared() const { return surface_; }
  POINT Offset() const { return offset_; }
  // The device's size as GetDeviceCaps reports it.
  SIZE DeviceSize() const;
  void SetDeviceSize(SIZE size) { deviceSize_ = size; }
  std::optional<Region> SystemClip() const { return systemClip_; }

  POINT ToDevice(int x, int y) const;
  POINT ToLogical(int x, int y) const;
  POINT ToSurface(int x, int y) const;
  RECT ToSurface(const RECT& logical) const;
  // Where drawing may land, in surface coordinates.
  Region EffectiveClip() const;

  // The previously selected object, or null when the object cannot be selected.
  HGDIOBJ Select(HGDIOBJ handle);
  HGDIOBJ Current(UINT type) const;
  int Save();
  bool Restore(int level);

 private:
  void Replace(DcState&& next);
  static void Hold(const DcState& state, bool hold);

  DcKind kind_;
  DcState state_;
  std::vector<DcState> saved_;
  HWND window_ = nullptr;
  std::shared_ptr<Surface> surface_;
  POINT offset_{0, 0};
  std::optional<Region> systemClip_;
  std::optional<SIZE> deviceSize_;
};

std::shared_ptr<DeviceContext> LookupDc(HDC dc);

}  // namespace qw::gdi
