// An image list: equal-sized images, each kept as 32-bit pixels with a mask.
// Lives in the handle table, so a destroyed list's handle finds nothing.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "ArgbImage.h"
#include "ImageRenderer.h"
#include "qw/KernelObject.h"
#include "win/imagelist.h"

namespace qw::imagelist {

class ImageList : public KernelObject {
 public:
  ImageList(int cx, int cy, UINT flags, int initialCount);
  ~ImageList() override;
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  std::shared_ptr<ImageList> Clone() const;

  // A strip wider than the image width adds one image per width; these
  // return the index of the first added image, or -1.
  int Add(const ArgbImage& strip, const ArgbImage* maskStrip);
  int AddMasked(const ArgbImage& strip, COLORREF maskColor);
  // Index -1 appends.
  int ReplaceIcon(int index, const ArgbImage& icon);
  bool Replace(int index, const ArgbImage& image, const ArgbImage* mask);
  // Index -1 removes every image.
  bool Remove(int index);
  bool Copy(int target, int source, UINT flags);

  int Count() const;
  bool SetCount(int count);
  SIZE IconSize() const;
  // Changing the size removes every image.
  bool SetIconSize(int cx, int cy);
  COLORREF SetBkColor(COLORREF color);
  COLORREF BkColor() const;

  // The strip bitmaps handed out belong to the list and are rebuilt after it
  // changes.
  bool GetInfo(int index, IMAGEINFO* info);
  // CLR_DEFAULT as the background takes the list's own.
  bool Render(int index, RenderOptions options, ArgbImage* drawn) const;

 private:
  struct Entry {
    ArgbImage color;
    ArgbImage mask;  // white where transparent
  };

  bool HasMask() const { return (flags_ & ILC_MASK) != 0; }
  bool KeepsAlpha() const;
  int BitsPerPixel() const;
  bool IsIndex(int index) const { return index >= 0 && index < static_cast<int>(images_.size()); }
  Entry BlankEntry() const;
  Entry Cut(const ArgbImage& strip, const ArgbImage* maskStrip, int column) const;
  Entry CutMasked(const ArgbImage& strip, COLORREF maskColor, int column) const;
  void MaskOutColor(COLORREF maskColor, Entry* entry) const;
  Entry FromIcon(const ArgbImage& icon) const;
  void StoreColor(ArgbImage* color) const;
  int Append(std::vector<Entry> entries);
  void Changed();
  void RebuildStrips();
  void DeleteStrips();

  mutable std::mutex mutex_;
  int cx_;
  int cy_;
  UINT flags_;
  COLORREF background_ = CLR_NONE;
  std::vector<Entry> images_;
  HBITMAP imageStrip_ = nullptr;
  HBITMAP maskStrip_ = nullptr;
  bool stripsStale_ = true;
};

}  // namespace qw::imagelist
