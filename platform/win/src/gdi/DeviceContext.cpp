/*
 * Keeps the drawing state that GDI calls work from: selected objects, origins, the clip and the
 * surface that takes the pixels. Select swaps an object into the current state, while Save and
 * Restore copy that state to and from a stack. Points go from logical to device by the two origins
 * and on to the surface by the target's offset, and EffectiveClip answers in surface coordinates
 * too. In a memory DC the surface follows the selected bitmap, so the two must change together.
 */
#include "DeviceContext.h"

#include "RegionObject.h"
#include "StockObjects.h"

namespace qw::gdi {

namespace {

template <class T>
Selected<T> SelectedStock(int index) {
  const HGDIOBJ handle = StockObject(index);
  return Selected<T>{handle, Lookup<T>(handle)};
}

template <class T>
void HoldOne(const Selected<T>& selected, bool hold) {
  if (!selected.object) return;
  if (hold) {
    selected.object->AddSelection();
  } else {
    selected.object->RemoveSelection();
  }
}

// Releases the old object while the slot still names it, then counts the new one, so the selection
// counts stay balanced.
template <class T>
HGDIOBJ Swap(Selected<T>& slot, HGDIOBJ handle, std::shared_ptr<T> object) {
  const HGDIOBJ previous = slot.handle;
  HoldOne(slot, false);
  slot = Selected<T>{handle, std::move(object)};
  HoldOne(slot, true);
  return previous;
}

}  // namespace

DeviceContext::DeviceContext(DcKind kind) : GdiObject(kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind_(kind) {
  state_.pen = SelectedStock<Pen>(BLACK_PEN);
  state_.brush = SelectedStock<Brush>(WHITE_BRUSH);
  state_.font = SelectedStock<Font>(SYSTEM_FONT);
  if (kind == DcKind::Memory) {
    state_.bitmap = Selected<Bitmap>{DefaultBitmapHandle(), Lookup<Bitmap>(DefaultBitmapHandle())};
    surface_ = state_.bitmap.object;
  }
  Hold(state_, true);
}

DeviceContext::~DeviceContext() { Hold(state_, false); }

void DeviceContext::Hold(const DcState& state, bool hold) {
  HoldOne(state.pen, hold);
  HoldOne(state.brush, hold);
  HoldOne(state.font, hold);
  HoldOne(state.bitmap, hold);
}

void DeviceContext::SetTarget(std::shared_ptr<Surface> surface, POINT offset, std::optional<Region> systemClip) {
  surface_ = std::move(surface);
  offset_ = offset;
  systemClip_ = std::move(systemClip);
}

SIZE DeviceContext::DeviceSize() const {
  if (deviceSize_) return *deviceSize_;
  if (!surface_) return SIZE{0, 0};
  return SIZE{surface_->Width(), surface_->Height()};
}

// Only the origins shift a point, with no scaling by map mode: with window origin 10 and viewport
// origin 50, logical x 15 becomes device x 55.
POINT DeviceContext::ToDevice(int x, int y) const {
  return POINT{x - state_.windowOrg.x + state_.viewportOrg.x, y - state_.windowOrg.y + state_.viewportOrg.y};
}

POINT DeviceContext::ToLogical(int x, int y) const {
  return POINT{x - state_.viewportOrg.x + state_.windowOrg.x, y - state_.viewportOrg.y + state_.windowOrg.y};
}

POINT DeviceContext::ToSurface(int x, int y) const {
  const POINT device = ToDevice(x, y);
  return POINT{device.x + offset_.x, device.y + offset_.y};
}

// Both corners move by the same amount, so width and height survive, and a reversed rectangle
// stays reversed.
RECT DeviceContext::ToSurface(const RECT& logical) const {
  const POINT topLeft = ToSurface(logical.left, logical.top);
  const POINT bottomRight = ToSurface(logical.right, logical.bottom);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

Region DeviceContext::EffectiveClip() const {
  if (!surface_) return Region();
  Region clip = Region::FromRect(surface_->Bounds());
  if (systemClip_) clip = Region::Combine(clip, *systemClip_, RGN_AND);
  if (state_.clip) {
    // The user clip is in device coordinates, so a copy is shifted and the stored clip stays valid
    // if the target offset changes.
    Region user = *state_.clip;
    user.Offset(offset_.x, offset_.y);
    clip = Region::Combine(clip, user, RGN_AND);
  }
  return clip;
}

HGDIOBJ DeviceContext::Select(HGDIOBJ handle) {
  const auto object = LookupObject(handle);
  if (!object) return nullptr;
  switch (object->Type()) {
    case OBJ_PEN: return Swap(state_.pen, handle, std::static_pointer_cast<Pen>(object));
    case OBJ_BRUSH: return Swap(state_.brush, handle, std::static_pointer_cast<Brush>(object));
    case OBJ_FONT: return Swap(state_.font, handle, std::static_pointer_cast<Font>(object));
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<Bitmap>(object);
      if (kind_ != DcKind::Memory) return nullptr;
      // This must come before the test below: the DC's own bitmap counts as selected and would be
      // refused.
      if (handle == state_.bitmap.handle) return handle;
      if (bitmap->IsSelected() && !bitmap->IsStock()) return nullptr;
      surface_ = bitmap;
      return Swap(state_.bitmap, handle, std::move(bitmap));
    }
    case OBJ_REGION: {
      Region region;
      ReadRegion(static_cast<HRGN>(handle), &region);
      // The clip is a copy of the region, not a selected handle, so the result is its complexity
      // instead of a previous object.
      state_.clip = region;
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(region.Complexity()));
    }
    default: return nullptr;
  }
}

HGDIOBJ DeviceContext::Current(UINT type) const {
  switch (type) {
    case OBJ_PEN: return state_.pen.handle;
    case OBJ_BRUSH: return state_.brush.handle;
    case OBJ_FONT: return state_.font.handle;
    case OBJ_BITMAP: return state_.bitmap.handle;
    default: return nullptr;
  }
}

int DeviceContext::Save() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool DeviceContext::Restore(int level) {
  const int depth = static_cast<int>(saved_.size());
  // Negative levels count back from the newest: with 3 saved, -1 gives level 3 and -3 gives level
  // 1.
  const int target = level < 0 ? depth + level + 1 : level;
  if (target < 1 || target > depth) return false;
  // Copied first because the resize destroys this entry along with the newer ones.
  DcState next = saved_[target - 1];
  saved_.resize(target - 1);
  Replace(std::move(next));
  return true;
}

void DeviceContext::Replace(DcState&& next) {
  // Holding the new state first keeps an object found in both states from dropping to no
  // selections in between.
  Hold(next, true);
  Hold(state_, false);
  state_ = std::move(next);
  if (kind_ == DcKind::Memory && state_.bitmap.object) surface_ = state_.bitmap.object;
}

std::shared_ptr<DeviceContext> LookupDc(HDC dc) { return Lookup<DeviceContext>(dc); }

}  // namespace qw::gdi
