/*
 * Stores equally sized images as pairs of a colour picture and a mask, and lends them out as
 * bitmap strips or rendered pictures. Incoming strips are cut into cx_ by cy_ entries, the mask is
 * worked out, and only then is the colour reduced to what the list's depth keeps. Changes to the
 * images mark the strips stale, and GetInfo rebuilds them on demand. Public methods take mutex_;
 * helpers such as Append, Changed and RebuildStrips rely on the caller holding it.
 */
#include "ImageList.h"

#include <algorithm>
#include <utility>

namespace qw::imagelist {

namespace {

constexpr uint32_t kMaskedOut = 0xFFFFFFFFu;
constexpr uint32_t kKept = kOpaque;

// With cx 32, a strip 70 pixels wide gives 2 images and its last 6 pixels are dropped; one 20
// pixels wide still gives 1, padded by Crop.
int StripColumns(const ArgbImage& strip, int cx) { return std::max(1, strip.Width() / cx); }

ArgbImage MaskFromAlpha(const ArgbImage& color) {
  ArgbImage mask(color.Width(), color.Height(), kKept);
  for (int y = 0; y < color.Height(); ++y) {
    for (int x = 0; x < color.Width(); ++x) {
      // Only alpha 0 is masked out; a partly transparent pixel counts as kept.
      if ((color.At(x, y) >> 24) == 0) mask.Set(x, y, kMaskedOut);
    }
  }
  return mask;
}

// A mask bitmap marks transparent pixels white; any other colour keeps the pixel.
ArgbImage MaskFromBitmap(const ArgbImage& maskPart) {
  ArgbImage mask(maskPart.Width(), maskPart.Height(), kKept);
  for (int y = 0; y < maskPart.Height(); ++y) {
    for (int x = 0; x < maskPart.Width(); ++x) {
      if ((maskPart.At(x, y) & 0x00FFFFFFu) == 0x00FFFFFFu) mask.Set(x, y, kMaskedOut);
    }
  }
  return mask;
}

}  // namespace

ImageList::ImageList(int cx, int cy, UINT flags, int initialCount) : cx_(cx), cy_(cy), flags_(flags) {
  images_.reserve(static_cast<size_t>(std::max(initialCount, 0)));
}

ImageList::~ImageList() { DeleteStrips(); }

// Copies the images but not the strip bitmaps: each list deletes its own strips, so sharing the
// handles would delete them twice.
std::shared_ptr<ImageList> ImageList::Clone() const {
  std::lock_guard lock(mutex_);
  auto copy = std::make_shared<ImageList>(cx_, cy_, flags_, 0);
  copy->background_ = background_;
  copy->images_ = images_;
  return copy;
}

bool ImageList::KeepsAlpha() const { return BitsPerPixel() == 32; }

int ImageList::BitsPerPixel() const {
  // ILC_COLORDDB has all the depth bits set, so it doubles as the mask for them. The values
  // between hold the bit count itself: ILC_COLOR24 gives 24.
  const UINT depth = flags_ & ILC_COLORDDB;
  if (depth == ILC_COLOR) return 4;
  if (depth == ILC_COLORDDB) return 32;
  return static_cast<int>(depth);
}

ImageList::Entry ImageList::BlankEntry() const {
  return Entry{ArgbImage(cx_, cy_, KeepsAlpha() ? kTransparent : kOpaque), ArgbImage(cx_, cy_, kMaskedOut)};
}

// Below 32 bits the list has no alpha, so every pixel is made opaque. Call this after
// MaskFromAlpha, which would otherwise find nothing transparent.
void ImageList::StoreColor(ArgbImage* color) const {
  if (KeepsAlpha()) return;
  for (int y = 0; y < color->Height(); ++y) {
    for (int x = 0; x < color->Width(); ++x) color->Set(x, y, color->At(x, y) | kOpaque);
  }
}

ImageList::Entry ImageList::Cut(const ArgbImage& strip, const ArgbImage* maskStrip, int column) const {
  Entry entry;
  entry.color = strip.Crop(column * cx_, 0, cx_, cy_, kTransparent);
  // The white fill makes any part of the cell beyond the mask strip count as masked out. Without a
  // mask strip, transparency comes from the colour's alpha.
  entry.mask = maskStrip ? MaskFromBitmap(maskStrip->Crop(column * cx_, 0, cx_, cy_, kMaskedOut))
                         : MaskFromAlpha(entry.color);
  StoreColor(&entry.color);
  return entry;
}

// Pixels of the mask colour become transparent and black in the image, as a
// list with a mask keeps them.
ImageList::Entry ImageList::CutMasked(const ArgbImage& strip, COLORREF maskColor, int column) const {
  Entry entry;
  entry.color = strip.Crop(column * cx_, 0, cx_, cy_, kTransparent);
  entry.mask = MaskFromAlpha(entry.color);
  // A list without a mask ignores the mask colour and keeps those pixels as they are.
  if (HasMask()) MaskOutColor(maskColor, &entry);
  StoreColor(&entry.color);
  return entry;
}

void ImageList::MaskOutColor(COLORREF maskColor, Entry* entry) const {
  // Alpha is left out of the comparison, so a pixel matches on its red, green and blue alone.
  const uint32_t maskRgb = ArgbFromColorref(maskColor) & 0x00FFFFFFu;
  for (int y = 0; y < cy_; ++y) {
    for (int x = 0; x < cx_; ++x) {
      if ((entry->color.At(x, y) & 0x00FFFFFFu) != maskRgb) continue;
      entry->mask.Set(x, y, kMaskedOut);
      entry->color.Set(x, y, kTransparent);
    }
  }
}

ImageList::Entry ImageList::FromIcon(const ArgbImage& icon) const {
  Entry entry;
  entry.color = icon.Scaled(cx_, cy_);
  entry.mask = MaskFromAlpha(entry.color);
  StoreColor(&entry.color);
  return entry;
}

// Returns the index of the first new image: adding two to a list of three returns 3.
int ImageList::Append(std::vector<Entry> entries) {
  const int first = static_cast<int>(images_.size());
  for (Entry& entry : entries) images_.push_back(std::move(entry));
  Changed();
  return first;
}

int ImageList::Add(const ArgbImage& strip, const ArgbImage* maskStrip) {
  std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
  for (int column = 0; column < StripColumns(strip, cx_); ++column) entries.push_back(Cut(strip, maskStrip, column));
  return Append(std::move(entries));
}

int ImageList::AddMasked(const ArgbImage& strip, COLORREF maskColor) {
  std::lock_guard lock(mutex_);
  std::vector<Entry> entries;
  for (int column = 0; column < StripColumns(strip, cx_); ++column) {
    entries.push_back(CutMasked(strip, maskColor, column));
  }
  return Append(std::move(entries));
}

int ImageList::ReplaceIcon(int index, const ArgbImage& icon) {
  std::lock_guard lock(mutex_);
  // Index -1 appends; any other index must already exist.
  if (index == -1) return Append({FromIcon(icon)});
  if (!IsIndex(index)) return -1;
  images_[index] = FromIcon(icon);
  Changed();
  return index;
}

bool ImageList::Replace(int index, const ArgbImage& image, const ArgbImage* mask) {
  std::lock_guard lock(mutex_);
  if (!IsIndex(index)) return false;
  // Only the first cell of `image` is used, however wide it is.
  images_[index] = Cut(image, mask, 0);
  Changed();
  return true;
}

bool ImageList::Remove(int index) {
  std::lock_guard lock(mutex_);
  if (index == -1) {
    images_.clear();
  } else if (IsIndex(index)) {
    // Later images move down by one, so indexes above the removed one change.
    images_.erase(images_.begin() + index);
  } else {
    return false;
  }
  Changed();
  return true;
}

bool ImageList::Copy(int target, int source, UINT flags) {
  std::lock_guard lock(mutex_);
  if (!IsIndex(target) || !IsIndex(source)) return false;
  if (flags & ILCF_SWAP) {
    std::swap(images_[target], images_[source]);
  } else {
    images_[target] = images_[source];
  }
  Changed();
  return true;
}

int ImageList::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(images_.size());
}

bool ImageList::SetCount(int count) {
  if (count < 0) return false;
  std::lock_guard lock(mutex_);
  // Shrinking drops images from the end; growing adds blank, fully masked ones.
  images_.resize(static_cast<size_t>(count), BlankEntry());
  Changed();
  return true;
}

SIZE ImageList::IconSize() const {
  std::lock_guard lock(mutex_);
  return SIZE{cx_, cy_};
}

bool ImageList::SetIconSize(int cx, int cy) {
  if (cx <= 0 || cy <= 0) return false;
  std::lock_guard lock(mutex_);
  cx_ = cx;
  cy_ = cy;
  // Stored images have the old size, while the code that walks them uses cx_ and cy_, so they
  // can't outlive a size change.
  images_.clear();
  Changed();
  return true;
}

COLORREF ImageList::SetBkColor(COLORREF color) {
  std::lock_guard lock(mutex_);
  // The strips don't contain the background, so they needn't be marked stale.
  return std::exchange(background_, color);
}

COLORREF ImageList::BkColor() const {
  std::lock_guard lock(mutex_);
  return background_;
}

bool ImageList::GetInfo(int index, IMAGEINFO* info) {
  std::lock_guard lock(mutex_);
  if (!info || !IsIndex(index)) return false;
  // The list keeps ownership of the handles it returns: the first GetInfo after a change deletes
  // the earlier strips, so callers shouldn't hold on to them.
  if (stripsStale_) RebuildStrips();
  *info = IMAGEINFO{};
  info->hbmImage = imageStrip_;
  info->hbmMask = maskStrip_;
  // Images lie side by side in one row: with cx_ 16, index 2 spans 32 to 48.
  info->rcImage = RECT{index * cx_, 0, (index + 1) * cx_, cy_};
  return true;
}

bool ImageList::Render(int index, RenderOptions options, ArgbImage* drawn) const {
  std::lock_guard lock(mutex_);
  if (!IsIndex(index)) return false;
  // CLR_DEFAULT asks for the list's own background; if that is CLR_DEFAULT too, it becomes
  // CLR_NONE.
  if (options.background == CLR_DEFAULT) options.background = background_ == CLR_DEFAULT ? CLR_NONE : background_;
  const Entry& entry = images_[index];
  *drawn = RenderImage(entry.color, HasMask() ? &entry.mask : nullptr, options);
  return true;
}

void ImageList::Changed() { stripsStale_ = true; }

void ImageList::RebuildStrips() {
  // The handles are overwritten below, so the old bitmaps must go first or they would leak.
  DeleteStrips();
  const int count = static_cast<int>(images_.size());
  ArgbImage colors(cx_ * count, cy_, kTransparent);
  ArgbImage masks(cx_ * count, cy_, kMaskedOut);
  for (int index = 0; index < count; ++index) {
    colors.Paste(images_[index].color, index * cx_, 0);
    masks.Paste(images_[index].mask, index * cx_, 0);
  }
  imageStrip_ = colors.ToBitmap(BitsPerPixel());
  // Without a mask, maskStrip_ stays null from DeleteStrips, and GetInfo reports it so.
  if (HasMask()) maskStrip_ = masks.ToBitmap(1);
  stripsStale_ = false;
}

void ImageList::DeleteStrips() {
  if (imageStrip_) DeleteObject(imageStrip_);
  if (maskStrip_) DeleteObject(maskStrip_);
  // Cleared so that a second call, from a rebuild or the destructor, doesn't delete the same
  // handles again.
  imageStrip_ = maskStrip_ = nullptr;
}

}  // namespace qw::imagelist
