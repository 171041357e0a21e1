// Fills the gallery's controls and puts them into their states: checked,
// mixed, pushed, selected, ellipsised, and one drop-down open with the focus.
#pragma once

#include <windows.h>

#include <vector>

namespace gallery {

class GalleryContent {
 public:
  explicit GalleryContent(HWND dialog) : dialog_(dialog) {}
  GalleryContent(const GalleryContent&) = delete;
  GalleryContent& operator=(const GalleryContent&) = delete;
  ~GalleryContent();

  void Fill();
  // Drops the editable combo's list (the focus goes with it) and shows a
  // tooltip; both are windows of their own above the dialog.
  void OpenPopups();
  // The pop-ups OpenPopups showed, in z-order from the bottom.
  std::vector<HWND> Popups() const;

 private:
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  void FillButtons();
  void FillTexts();
  void FillCombos();
  void FillValues();
  void FillReport();
  void FillTree();
  void ShowTooltip();

  HWND dialog_;
  HWND tooltip_ = nullptr;
};

}  // namespace gallery
