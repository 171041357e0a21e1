// The program's resources: dialog templates, menus, strings and pictures,
// registered by id from the resource script's sources at start-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/base.h"

namespace qw {

// A rectangle in dialog units: origin and size.
struct DialogUnitRect {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct DialogControl {
  std::wstring className;  // "BUTTON", "EDIT", "STATIC", ... or any registered class
  int id = 0;
  DWORD style = 0;  // WS_CHILD is implied
  DWORD exStyle = 0;
  DialogUnitRect rect;
  std::wstring text;
};

struct DialogTemplate {
  std::wstring caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  DialogUnitRect rect;
  std::wstring fontFace;  // empty: the system font
  int fontPointSize = 8;
  std::wstring className;  // empty: the dialog class
  std::vector<DialogControl> controls;
};

// `flags` are MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED (and the other
// MF_ state bits); a pop-up's items are its sub-menu.
struct MenuItemTemplate {
  UINT id = 0;
  std::wstring text;  // "&" marks the mnemonic, "\t" starts the accelerator text
  UINT flags = 0;
  std::vector<MenuItemTemplate> items;
};
using MenuTemplate = std::vector<MenuItemTemplate>;

// Registration replaces an earlier entry with the same id.
void RegisterDialogTemplate(UINT id, DialogTemplate dialog);
void RegisterMenuTemplate(UINT id, MenuTemplate menu);
void RegisterString(UINT id, std::wstring text);
// `imageType` is IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR; `path` is the
// picture file, relative paths counting from the program folder.
void RegisterImage(UINT id, UINT imageType, std::wstring path);

std::optional<DialogTemplate> FindDialogTemplate(UINT id);
std::optional<MenuTemplate> FindMenuTemplate(UINT id);
std::optional<std::wstring> FindString(UINT id);
std::optional<std::wstring> FindImage(UINT id, UINT imageType);

// A resource name given as MAKEINTRESOURCE(id) or as "#id"; 0 for other names.
UINT ResourceId(LPCWSTR name);

}  // namespace qw
