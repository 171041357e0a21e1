// The gallery's dialog template: every standard control, in Chinese and
// English, laid out in dialog units.
#pragma once

#include <windows.h>

namespace gallery {

enum ControlId : int {
  kDefaultButton = 1001,
  kPushButton,
  kDisabledButton,
  kPushedButton,
  kCheckedBox,
  kUncheckedBox,
  kMixedBox,
  kDisabledBox,
  kChineseRadio,
  kEnglishRadio,
  kDisabledRadio,
  kNameEdit,
  kReadOnlyEdit,
  kDisabledEdit,
  kHotKey,
  kEllipsisText,
  kNotesEdit,
  kRichEdit,
  kListBox,
  kListCombo,
  kDisabledCombo,
  kLongCombo,
  kOpenCombo,
  kProgress,
  kTrackbar,
  kScrollBar,
  kUpDownEdit,
  kUpDown,
  kPages,
  kListView,
  kTreeView,
  kDateTime,
  kLink,
};

const DLGTEMPLATEW& GalleryTemplate();

}  // namespace gallery
